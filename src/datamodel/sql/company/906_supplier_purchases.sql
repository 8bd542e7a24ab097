/*
 * What the supplier purchase statistics read of an article's purchases: the
 * purchases from one supplier by year and the list of every purchase.
 *
 * A purchase is a movement line that counts in stock (Calcola 'S') with a
 * causale of kind 'Acquisto' (CODMAG.causale). Quantity and value follow
 * the rules of SETTMOV (900_article_info.sql): colli x confezione plus the
 * free goods, and the net value without VAT, both times the moltiplicatore
 * of the causale, so a purchase comes out positive and a return negative.
 */

SET TERM ^ ;

/*
 * SETTACQF (ART, FORN) RETURNS (ANNO, QUANTITA, VALORE)    selectable
 * One row per purchase line of article ART in a document of FORN
 * (FATTURE.codice), ANNO the year of the document's DataDoc.
 */
CREATE PROCEDURE SETTACQF (ART INTEGER, FORN INTEGER)
RETURNS (ANNO INTEGER, QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc),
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
          AND C.causale = 'Acquisto'
          AND F.codice = :FORN
        INTO :ANNO, :QUANTITA, :VALORE
  DO
    SUSPEND;
END^

/*
 * NUMEROACQUISTI (ART) RETURNS (DATA)    selectable
 * One row per purchase line of article ART from any supplier, oldest
 * first, so that the first row holds the date of the first purchase.
 */
CREATE PROCEDURE NUMEROACQUISTI (ART INTEGER)
RETURNS (DATA DATE)
AS
BEGIN
  FOR SELECT CAST(F.DataDoc AS DATE)
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Acquisto'
        ORDER BY F.DataDoc, M.Seriemag
        INTO :DATA
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
