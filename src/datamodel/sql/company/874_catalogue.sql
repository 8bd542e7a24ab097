/*
 * Prices of a sale list at a date, and the yearly purchases and sales of an
 * article, as the catalogue explorer, the school-book lists and the
 * warehouse reports and labels read them.
 */

SET TERM ^ ;

/*
 * TROVALISTINO (ART, LIS, DAT) RETURNS (PRE1, PRE2, NOTE)    selectable
 * The prices of article ART in sale list LIS at the date DAT: PRE1 with
 * VAT (LISTCLI.PrezzoIC), PRE2 without (PrezzoIE). A promotion running at
 * DAT (CALENDARI.Inizio <= DAT <= Fine, by day) comes first, NOTE 'P';
 * then the standing price (Cod_Per 0), NOTE empty. Within each, the row
 * for every code of the article (empty Id_For) comes before the rows of
 * single codes. No row when the list has no price for the article.
 */
CREATE PROCEDURE TROVALISTINO (ART INTEGER, LIS INTEGER, DAT DATE)
RETURNS (PRE1 DOUBLE PRECISION, PRE2 DOUBLE PRECISION, NOTE VARCHAR(1))
AS
BEGIN
  FOR SELECT L.PrezzoIC, L.PrezzoIE,
             TRIM(CASE WHEN L.Cod_Per <> 0 THEN 'P' ELSE '' END)
        FROM LISTCLI L
          LEFT JOIN CALENDARI C ON C.Cod_Per = L.Cod_Per
        WHERE L.Cod_Art = :ART AND L.Listino = :LIS
          AND (L.Cod_Per = 0
               OR (CAST(C.Inizio AS DATE) <= :DAT AND CAST(C.Fine AS DATE) >= :DAT))
        ORDER BY CASE WHEN L.Cod_Per <> 0 THEN 0 ELSE 1 END,
                 CASE WHEN L.Id_For = '' THEN 0 ELSE 1 END, L.Catalogo
        INTO :PRE1, :PRE2, :NOTE
  DO
    SUSPEND;
END^

/*
 * TROVAPREZZO (ART, L1, L2, DAT) RETURNS (PRE, PER, LIS, FIN, PROMO)
 *   selectable
 * The sale price with VAT of article ART at the date DAT, looked for in
 * list L1 and then in list L2: per list, a promotion running at DAT first
 * (PER 'SI', FIN its last day, PROMO its name), then the standing price
 * (PER 'NO', FIN and PROMO null). LIS is the list of the row. Callers take
 * the first row whose PRE is not null.
 */
CREATE PROCEDURE TROVAPREZZO (ART INTEGER, L1 INTEGER, L2 INTEGER, DAT DATE)
RETURNS (PRE DOUBLE PRECISION, PER VARCHAR(2), LIS INTEGER, FIN DATE,
  PROMO VARCHAR(30))
AS
BEGIN
  FOR SELECT L.PrezzoIC, CASE WHEN L.Cod_Per <> 0 THEN 'SI' ELSE 'NO' END,
             L.Listino, CAST(C.Fine AS DATE), C.Promozione
        FROM LISTCLI L
          LEFT JOIN CALENDARI C ON C.Cod_Per = L.Cod_Per AND L.Cod_Per <> 0
        WHERE L.Cod_Art = :ART AND (L.Listino = :L1 OR L.Listino = :L2)
          AND (L.Cod_Per = 0
               OR (CAST(C.Inizio AS DATE) <= :DAT AND CAST(C.Fine AS DATE) >= :DAT))
        ORDER BY CASE WHEN L.Listino = :L1 THEN 0 ELSE 1 END,
                 CASE WHEN L.Cod_Per <> 0 THEN 0 ELSE 1 END,
                 CASE WHEN L.Id_For = '' THEN 0 ELSE 1 END, L.Catalogo
        INTO :PRE, :PER, :LIS, :FIN, :PROMO
  DO
    SUSPEND;
END^

/*
 * ANNOMOV (ART) RETURNS (ANNO, RIF, MAGAZZINO, QUANTITA, VALORE)
 *   selectable
 * One row per sale movement line of article ART (a causale of kind
 * 'Vendita' on a line that counts in stock): the year of its document's
 * DataDoc, RIF 0 (the row stands for its year), its deposit, and its
 * quantity and net value without VAT signed as the stock moves, so sales
 * come out negative and customer returns positive.
 */
CREATE PROCEDURE ANNOMOV (ART INTEGER)
RETURNS (ANNO INTEGER, RIF INTEGER, MAGAZZINO INTEGER,
  QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc), 0, M.Magazzino,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              * COALESCE(M.UnitarioIE, 0)
              * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
              * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
             * C.moltiplicatore
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Vendita'
        INTO :ANNO, :RIF, :MAGAZZINO, :QUANTITA, :VALORE
  DO
    SUSPEND;
END^

/*
 * SETTACQ (ART) RETURNS (ANNO, QUANTITA)    selectable
 * One row per purchase movement line of article ART (a causale of kind
 * 'Acquisto' on a line that counts in stock): the year of its document's
 * DataDoc and its quantity, free goods included, signed as the stock moves
 * (returns to the supplier negative).
 */
CREATE PROCEDURE SETTACQ (ART INTEGER)
RETURNS (ANNO INTEGER, QUANTITA DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc),
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Acquisto'
        INTO :ANNO, :QUANTITA
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
