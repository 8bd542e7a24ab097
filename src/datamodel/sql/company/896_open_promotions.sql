/*
 * A promotion whose calendar period has no end date runs from its start
 * on, as the sale price-list update already takes it: the two price
 * look-ups below now agree with it.
 */

SET TERM ^ ;

/*
 * TROVALISTINO (ART, LIS, DAT) RETURNS (PRE1, PRE2, NOTE)    selectable
 * The prices of article ART in sale list LIS at the date DAT: PRE1 with
 * VAT (LISTCLI.PrezzoIC), PRE2 without (PrezzoIE). A promotion running at
 * DAT (CALENDARI.Inizio <= DAT <= Fine, by day; a period without Fine
 * has no end) comes first, NOTE 'P'; then the standing price (Cod_Per 0),
 * NOTE empty. Within each, the row
 * for every code of the article (empty Id_For) comes before the rows of
 * single codes. No row when the list has no price for the article.
 */
CREATE OR ALTER PROCEDURE TROVALISTINO (ART INTEGER, LIS INTEGER, DAT DATE)
RETURNS (PRE1 DOUBLE PRECISION, PRE2 DOUBLE PRECISION, NOTE VARCHAR(1))
AS
BEGIN
  FOR SELECT L.PrezzoIC, L.PrezzoIE,
             TRIM(CASE WHEN L.Cod_Per <> 0 THEN 'P' ELSE '' END)
        FROM LISTCLI L
          LEFT JOIN CALENDARI C ON C.Cod_Per = L.Cod_Per
        WHERE L.Cod_Art = :ART AND L.Listino = :LIS
          AND (L.Cod_Per = 0
               OR (CAST(C.Inizio AS DATE) <= :DAT AND (C.Fine IS NULL OR CAST(C.Fine AS DATE) >= :DAT)))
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
 * (PER 'SI', FIN its last day, null when it has none, PROMO its name),
 * then the standing price (PER 'NO', FIN and PROMO null). LIS is the list of the row. Callers take
 * the first row whose PRE is not null.
 */
CREATE OR ALTER PROCEDURE TROVAPREZZO (ART INTEGER, L1 INTEGER, L2 INTEGER, DAT DATE)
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
               OR (CAST(C.Inizio AS DATE) <= :DAT AND (C.Fine IS NULL OR CAST(C.Fine AS DATE) >= :DAT)))
        ORDER BY CASE WHEN L.Listino = :L1 THEN 0 ELSE 1 END,
                 CASE WHEN L.Cod_Per <> 0 THEN 0 ELSE 1 END,
                 CASE WHEN L.Id_For = '' THEN 0 ELSE 1 END, L.Catalogo
        INTO :PRE, :PER, :LIS, :FIN, :PROMO
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
