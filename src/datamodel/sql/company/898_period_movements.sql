/*
 * Period movements, purchase-price history and committed quantities: the
 * sources of the period movements file, the purchase-price variations and
 * the loading lists.
 */

SET TERM ^ ;

/*
 * MOVIMENTATO (INIZIO, FINE) RETURNS (COD_ART, CARICO, SCARICO, VALORE)
 *   selectable
 * One row per movement line that counts in stock (Calcola 'S') of a
 * document dated (DataDoc, by day) from INIZIO to FINE: CARICO the quantity
 * it loads, SCARICO the quantity it unloads (both 0 or above, free goods
 * included), VALORE the net value without VAT of a sale (causale of kind
 * 'Vendita') in the company currency, positive for a sale and negative for
 * a customer's return; 0 for other lines. Callers group by article.
 */
CREATE PROCEDURE MOVIMENTATO (INIZIO DATE, FINE DATE)
RETURNS (COD_ART INTEGER, CARICO DOUBLE PRECISION, SCARICO DOUBLE PRECISION,
  VALORE DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
DECLARE VARIABLE QUANTITA DOUBLE PRECISION;
DECLARE VARIABLE NETTO DOUBLE PRECISION;
DECLARE VARIABLE SEGNO SMALLINT;
DECLARE VARIABLE CAUSALE VARCHAR(20);
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  FOR SELECT M.CodiceArticolo,
             COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
             + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0),
             ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
               * COALESCE(M.UnitarioIE, 0)
               * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
               * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
              - COALESCE(M.VALOREOMAGGIOIE, 0))
             * COALESCE(NULLIF(D.cambio, 0), 1),
             C.moltiplicatore, C.causale
        FROM FATTURE F
          JOIN MAGAZZINO M ON M.serieprima = F.serieprima
          JOIN CODMAG C ON C.id_mag = M.id_mag
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE CAST(F.DataDoc AS DATE) >= :INIZIO
          AND CAST(F.DataDoc AS DATE) <= :FINE
          AND M.Calcola = 'S'
          AND COALESCE(M.CodiceArticolo, 0) <> 0
        INTO :COD_ART, :QUANTITA, :NETTO, :SEGNO, :CAUSALE
  DO
  BEGIN
    CARICO = CASE WHEN SEGNO > 0 THEN QUANTITA ELSE 0 END;
    SCARICO = CASE WHEN SEGNO < 0 THEN QUANTITA ELSE 0 END;
    VALORE = CASE WHEN CAUSALE = 'Vendita' THEN -SEGNO * NETTO / CAMBIO ELSE 0 END;
    SUSPEND;
  END
END^

/*
 * VARACQ (ART) RETURNS (DAT, VAL, QNT, PUN, NOM)    selectable
 * The purchases of article ART, latest first (DataDoc, then the newest
 * line): every line that counts in stock and loads it (Calcola 'S',
 * moltiplicatore above 0) with a causale of kind 'Acquisto' and a
 * quantity above 0. DAT its document's date, VAL its net value without VAT
 * in the line's own currency, QNT its quantity (free goods included), PUN
 * the line (Seriemag), NOM the supplier's name (empty when the document
 * has no supplier).
 */
CREATE PROCEDURE VARACQ (ART INTEGER)
RETURNS (DAT DATE, VAL DOUBLE PRECISION, QNT DOUBLE PRECISION, PUN INTEGER,
  NOM VARCHAR(50))
AS
BEGIN
  FOR SELECT CAST(F.DataDoc AS DATE),
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              * COALESCE(M.UnitarioIE, 0)
              * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
              * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
             - COALESCE(M.VALOREOMAGGIOIE, 0),
             COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
             + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0),
             M.Seriemag,
             COALESCE(CASE WHEN F.soggetto = 'Fornitori' THEN R.Nominativo END, '')
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN FORNITORI R ON R.cod_cli = F.codice
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Acquisto'
          AND C.moltiplicatore > 0
        ORDER BY F.DataDoc DESC, M.Seriemag DESC
        INTO :DAT, :VAL, :QNT, :PUN, :NOM
  DO
    IF (QNT > 0) THEN
      SUSPEND;
END^

/*
 * IMPEGNATO (ARTICOLO) RETURNS (QUANTITA)
 * Quantity of article ARTICOLO committed to customers: the lines of the
 * commitments (FATTURE.tipodoc 'Impegnativo') still open, free goods
 * included, as ORDINATO counts the orders. Commitments cancelled ('D') or
 * declared not available ('N') do not count. 0 when nothing is committed.
 */
CREATE PROCEDURE IMPEGNATO (ARTICOLO INTEGER)
RETURNS (QUANTITA DOUBLE PRECISION)
AS
BEGIN
  SELECT SUM(COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
             + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
    FROM MAGAZZINO M JOIN FATTURE F ON F.serieprima = M.serieprima
    WHERE M.CodiceArticolo = :ARTICOLO
      AND F.tipodoc = 'Impegnativo'
      AND COALESCE(F.Inoltrato, '') NOT IN ('D', 'N')
    INTO :QUANTITA;
  QUANTITA = COALESCE(QUANTITA, 0);
END^

SET TERM ; ^

COMMIT;
