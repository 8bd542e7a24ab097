/*
 * What the period sales analysis and the sales profitability read of the
 * sales: the sale lines of a period and the document lines of one partner.
 *
 * Lines count when they count in stock (Calcola 'S'). Quantity and value
 * follow the rules of SETTMOV (900_article_info.sql): colli x confezione
 * plus the free goods, and the net value without VAT.
 */

SET TERM ^ ;

/*
 * VENDITEPER (INIZIO, FINE) RETURNS (CODICE, QUANTITA, VALORE, CAUSALE, PDV)
 *   selectable
 * One row per sale line (causale of kind 'Vendita') of a document whose
 * DataDoc falls from INIZIO to FINE, both days included: CODICE the article
 * (0 for a line without one), QUANTITA and VALORE times the moltiplicatore
 * (so sales come out negative), CAUSALE the line's ID_MAG and PDV its
 * deposit (MAGAZZINO.Magazzino).
 */
CREATE PROCEDURE VENDITEPER (INIZIO DATE, FINE DATE)
RETURNS (CODICE INTEGER, QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION,
  CAUSALE VARCHAR(3), PDV INTEGER)
AS
BEGIN
  FOR SELECT COALESCE(M.CodiceArticolo, 0),
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              * COALESCE(M.UnitarioIE, 0)
              * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
              * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
             * C.moltiplicatore,
             M.id_mag, M.Magazzino
        FROM FATTURE F
          JOIN MAGAZZINO M ON M.serieprima = F.serieprima
          JOIN CODMAG C ON C.id_mag = M.id_mag
        WHERE F.DataDoc >= :INIZIO
          AND F.DataDoc < DATEADD(1 DAY TO :FINE)
          AND M.Calcola = 'S'
          AND C.causale = 'Vendita'
        INTO :CODICE, :QUANTITA, :VALORE, :CAUSALE, :PDV
  DO
    SUSPEND;
END^

/*
 * VENDITE (SOGGETTO, CODICE) RETURNS (DATADOC, QUANTITA, ID_MAG,
 *   CODICEARTICOLO)    selectable
 * One row per line that counts in stock of the documents of the partner
 * CODICE of kind SOGGETTO ('Clienti' or 'Fornitori'): the document's date,
 * the quantity without sign (callers multiply by the causale's
 * moltiplicatore), the causale and the article.
 */
CREATE PROCEDURE VENDITE (SOGGETTO VARCHAR(10), CODICE INTEGER)
RETURNS (DATADOC TIMESTAMP, QUANTITA DOUBLE PRECISION, ID_MAG VARCHAR(3),
  CODICEARTICOLO INTEGER)
AS
BEGIN
  FOR SELECT F.DataDoc,
             COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
             + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0),
             M.id_mag, M.CodiceArticolo
        FROM FATTURE F
          JOIN MAGAZZINO M ON M.serieprima = F.serieprima
        WHERE F.soggetto = :SOGGETTO
          AND F.codice = :CODICE
          AND M.Calcola = 'S'
        INTO :DATADOC, :QUANTITA, :ID_MAG, :CODICEARTICOLO
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
