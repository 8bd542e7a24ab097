/*
 * What the article information window, the profitability window and the
 * stock jobs read of an article's movements: week numbers of dates, the
 * sales by week and month, the purchase documents, the purchase and sale
 * rows by year and the stock over all deposits at a date.
 *
 * Movement rules are those of 810_stock.sql: a line's quantity is
 * colli x confezione + colliomaggio x confezioneomaggio (null factors as
 * 0) times the moltiplicatore of its causale, so sales come out negative;
 * its value is the net value without VAT (colli x confezione x UnitarioIE
 * less the four discounts), in the company currency.
 *
 * Purchases and sales by year (MOVACQ, MOVVEN) and the purchase documents
 * (DOCACQ) read the lines that count in stock (Calcola 'S') and the lines
 * of an invoice that took over delivery notes (those notes are then marked
 * by RiferimentoFattura, which the callers use to leave them out), so that
 * goods delivered and invoiced later are counted once.
 */

SET TERM ^ ;

/*
 * DATETOSTR (D, F) RETURNS VARCHAR(40)
 * The date D formatted by F, in which "%Y" stands for the four-digit year,
 * "%m" the month (two digits), "%d" the day (two digits) and "%W" the week
 * of the year, Monday-based: the first Monday of the year starts week 1,
 * the days before it are in week 0 (two digits). Callers cast "%Y" and "%W"
 * to integer: a week is compared as year x 100 + week. Null when D is null.
 */
CREATE FUNCTION DATETOSTR (D TIMESTAMP, F VARCHAR(40))
RETURNS VARCHAR(40)
AS
DECLARE VARIABLE GIORNO INTEGER;
DECLARE VARIABLE LUNEDI INTEGER;
DECLARE VARIABLE SETTIMANA INTEGER;
DECLARE VARIABLE TESTO VARCHAR(40);
BEGIN
  IF (D IS NULL) THEN
    RETURN NULL;
  GIORNO = EXTRACT(YEARDAY FROM D);
  /* EXTRACT(WEEKDAY) counts from Sunday (0); from Monday it is +6 mod 7. */
  LUNEDI = MOD(EXTRACT(WEEKDAY FROM D) + 6, 7);
  SETTIMANA = (GIORNO + 7 - LUNEDI) / 7;
  TESTO = COALESCE(F, '');
  TESTO = REPLACE(TESTO, '%Y', LPAD(EXTRACT(YEAR FROM D), 4, '0'));
  TESTO = REPLACE(TESTO, '%m', LPAD(EXTRACT(MONTH FROM D), 2, '0'));
  TESTO = REPLACE(TESTO, '%d', LPAD(EXTRACT(DAY FROM D), 2, '0'));
  TESTO = REPLACE(TESTO, '%W', LPAD(SETTIMANA, 2, '0'));
  RETURN TESTO;
END^

/*
 * SETTMOV (ART) RETURNS (ANNO, RIF, MAGAZZINO, QUANTITA, VALORE)
 *   selectable
 * The rows of ANNOMOV (the article's sale lines that count in stock) with
 * ANNO the year ("%Y") and RIF the week ("%W") of their document's DataDoc
 * by DATETOSTR: days before the year's first Monday are in week 0 of their
 * own year.
 */
CREATE PROCEDURE SETTMOV (ART INTEGER)
RETURNS (ANNO INTEGER, RIF INTEGER, MAGAZZINO INTEGER,
  QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc),
             CAST(DATETOSTR(F.DataDoc, '%W') AS INTEGER), M.Magazzino,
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
          AND F.DataDoc IS NOT NULL
        INTO :ANNO, :RIF, :MAGAZZINO, :QUANTITA, :VALORE
  DO
    SUSPEND;
END^

/*
 * MESEMOV (ART) RETURNS (ANNO, RIF, MAGAZZINO, QUANTITA, VALORE)
 *   selectable
 * The rows of SETTMOV with RIF the month (1 to 12) of the document's date.
 */
CREATE PROCEDURE MESEMOV (ART INTEGER)
RETURNS (ANNO INTEGER, RIF INTEGER, MAGAZZINO INTEGER,
  QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc), EXTRACT(MONTH FROM F.DataDoc),
             M.Magazzino,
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
          AND F.DataDoc IS NOT NULL
        INTO :ANNO, :RIF, :MAGAZZINO, :QUANTITA, :VALORE
  DO
    SUSPEND;
END^

/*
 * DOCACQ (ART) RETURNS (DATADOC, TIPODOC, NUMDOC, COD_MAS, COD_SUB,
 *   PROTOCOLLO, GENERALE, QUANTITA, SERIEPRIMA, VALORE, DOCUMENTO,
 *   RIFERIMENTOFATTURA, TRACCIABILITA, SCHEDA, INOLTRATO, MAGAZZINO)
 *   selectable
 * One row per purchase line of article ART (a causale of kind 'Acquisto')
 * that counts in stock or belongs to an invoice that took over delivery
 * notes: the header of its document (FATTURE), the registration's general
 * number (REGISTRO.Generale), the subject as its document's journal line
 * names it (COD_MAS, COD_SUB of the PRIMANOTA row with the header's
 * serieprima), the line's quantity and net value in the company
 * currency, both signed as the stock moves, and its deposit.
 * RIFERIMENTOFATTURA is the invoice that took the document over (0 or null
 * when none): callers list the rows without one.
 */
CREATE PROCEDURE DOCACQ (ART INTEGER)
RETURNS (DATADOC TIMESTAMP, TIPODOC VARCHAR(40), NUMDOC INTEGER,
  COD_MAS INTEGER, COD_SUB INTEGER, PROTOCOLLO INTEGER, GENERALE INTEGER,
  QUANTITA DOUBLE PRECISION, SERIEPRIMA INTEGER, VALORE DOUBLE PRECISION,
  DOCUMENTO VARCHAR(4), RIFERIMENTOFATTURA INTEGER, TRACCIABILITA VARCHAR(1),
  SCHEDA VARCHAR(1), INOLTRATO VARCHAR(1), MAGAZZINO SMALLINT)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  CAMBIO = COALESCE(NULLIF(CAMBIO, 0), 1);
  FOR SELECT F.DataDoc, F.TipoDoc, F.NumDoc,
             P.Cod_Mas, P.Cod_Sub,
             F.Protocollo, R.Generale,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             F.serieprima,
             ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
               * COALESCE(M.UnitarioIE, 0)
               * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
               * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
              - COALESCE(M.VALOREOMAGGIOIE, 0))
             * COALESCE(NULLIF(D.cambio, 0), 1) / :CAMBIO * C.moltiplicatore,
             F.Documento, F.RiferimentoFattura, F.Tracciabilita, F.Scheda,
             F.Inoltrato, M.Magazzino
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN PRIMANOTA P ON P.serieprima = F.serieprima
          LEFT JOIN REGISTRO R ON R.protocollo = F.Protocollo
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE M.CodiceArticolo = :ART
          AND C.causale = 'Acquisto'
          AND (M.Calcola = 'S'
               OR EXISTS (SELECT 1 FROM FATTURE X
                            WHERE X.RiferimentoFattura = F.serieprima))
        INTO :DATADOC, :TIPODOC, :NUMDOC, :COD_MAS, :COD_SUB, :PROTOCOLLO,
             :GENERALE, :QUANTITA, :SERIEPRIMA, :VALORE, :DOCUMENTO,
             :RIFERIMENTOFATTURA, :TRACCIABILITA, :SCHEDA, :INOLTRATO,
             :MAGAZZINO
  DO
    SUSPEND;
END^

/*
 * MOVACQ (ART) RETURNS (ANN, IVA, QNT, VAL, NOM, RIF)    selectable
 * The purchase lines of DOCACQ by year: ANN the year of the document, IVA
 * the line's VAT code (Cod_Iva: callers leave free-goods codes out of the
 * values), QNT and VAL the quantity and net value (signed as the stock
 * moves), NOM the supplier's name (FORNITORI of a 'Fornitori' document,
 * else null) and RIF the invoice that took the document over (0 or null
 * for the rows that count).
 */
CREATE PROCEDURE MOVACQ (ART INTEGER)
RETURNS (ANN INTEGER, IVA INTEGER, QNT DOUBLE PRECISION,
  VAL DOUBLE PRECISION, NOM VARCHAR(60), RIF INTEGER)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  CAMBIO = COALESCE(NULLIF(CAMBIO, 0), 1);
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc), M.Cod_Iva,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
               * COALESCE(M.UnitarioIE, 0)
               * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
               * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
              - COALESCE(M.VALOREOMAGGIOIE, 0))
             * COALESCE(NULLIF(D.cambio, 0), 1) / :CAMBIO * C.moltiplicatore,
             (SELECT FIRST 1 S.Nominativo FROM FORNITORI S
                WHERE F.Soggetto = 'Fornitori' AND S.Cod_Cli = F.Codice),
             F.RiferimentoFattura
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE M.CodiceArticolo = :ART
          AND C.causale = 'Acquisto'
          AND F.DataDoc IS NOT NULL
          AND (M.Calcola = 'S'
               OR EXISTS (SELECT 1 FROM FATTURE X
                            WHERE X.RiferimentoFattura = F.serieprima))
        INTO :ANN, :IVA, :QNT, :VAL, :NOM, :RIF
  DO
    SUSPEND;
END^

/*
 * MOVVEN (ART) RETURNS (ANN, CAU, IVA, QNT, VAL, DAT, RIF, SCH)
 *   selectable
 * The sale lines of article ART (a causale of kind 'Vendita') that count in
 * stock or belong to an invoice that took over delivery notes: ANN the
 * year and DAT the date of the document, CAU the causale (CODMAG.id_mag),
 * IVA the VAT code, QNT and VAL the quantity and net value in the company
 * currency signed as the stock moves (sales negative), RIF the invoice
 * that took the document over (0 or null for the rows that count) and SCH
 * "S" for the lines of a service card, which count in any case.
 */
CREATE PROCEDURE MOVVEN (ART INTEGER)
RETURNS (ANN INTEGER, CAU VARCHAR(3), IVA INTEGER, QNT DOUBLE PRECISION,
  VAL DOUBLE PRECISION, DAT DATE, RIF INTEGER, SCH VARCHAR(1))
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  CAMBIO = COALESCE(NULLIF(CAMBIO, 0), 1);
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc), M.id_mag, M.Cod_Iva,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
               * COALESCE(M.UnitarioIE, 0)
               * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
               * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
              - COALESCE(M.VALOREOMAGGIOIE, 0))
             * COALESCE(NULLIF(D.cambio, 0), 1) / :CAMBIO * C.moltiplicatore,
             CAST(F.DataDoc AS DATE), F.RiferimentoFattura,
             CASE WHEN F.Scheda = 'S' THEN 'S' ELSE 'N' END
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE M.CodiceArticolo = :ART
          AND C.causale = 'Vendita'
          AND F.DataDoc IS NOT NULL
          AND (M.Calcola = 'S'
               OR EXISTS (SELECT 1 FROM FATTURE X
                            WHERE X.RiferimentoFattura = F.serieprima))
        INTO :ANN, :CAU, :IVA, :QNT, :VAL, :DAT, :RIF, :SCH
  DO
    SUSPEND;
END^

/*
 * GIACENZASTORICA (ARTICOLO, LIMITE) RETURNS (GIACENZA)
 * Stock of article ARTICOLO over all deposits at the end of the day LIMITE:
 * the movement lines of the documents dated up to LIMITE that count in
 * stock (Calcola 'S'), by the rules of 810_stock.sql. A transfer between
 * two deposits leaves the total unchanged, so its lines are left out. 0
 * when nothing counts. The stock at the start of a day is the stock at the
 * end of the day before.
 */
CREATE PROCEDURE GIACENZASTORICA (ARTICOLO INTEGER, LIMITE TIMESTAMP)
RETURNS (GIACENZA DOUBLE PRECISION)
AS
BEGIN
  SELECT SUM((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore)
    FROM MAGAZZINO M
      JOIN CODMAG C ON C.id_mag = M.id_mag || ''
      JOIN FATTURE F ON F.serieprima = M.serieprima
    WHERE M.CodiceArticolo = :ARTICOLO
      AND M.Calcola = 'S' AND C.moltiplicatore IS NOT NULL
      AND F.DataDoc IS NOT NULL
      AND CAST(F.DataDoc AS DATE) <= CAST(:LIMITE AS DATE)
      AND NOT (COALESCE(M.Corrispondente, 0) <> 0
               AND M.Corrispondente <> COALESCE(M.Magazzino, 0))
    INTO :GIACENZA;
  GIACENZA = COALESCE(GIACENZA, 0);
END^

SET TERM ; ^

COMMIT;
