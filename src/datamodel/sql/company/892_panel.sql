/*
 * Figures the document form shows beside its lines: the stock of an article
 * per deposit and the history of one subject's movements of an article.
 */

SET TERM ^ ;

/*
 * GIALIS (COD) RETURNS (RIF, GIA)    selectable
 * Stock of article COD per deposit, as GIACENZE keeps it: one row per
 * deposit that has a GIACENZE row for the article (RIF = the deposit's
 * DEPOSITI.num_mag, GIA = the stock there, null as 0), in deposit order.
 * An article without GIACENZE rows gives no rows. Callers join RIF to
 * DEPOSITI for the deposit's name.
 */
CREATE PROCEDURE GIALIS (COD INTEGER)
RETURNS (RIF INTEGER, GIA DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT Deposito, COALESCE(Giacenza, 0) FROM GIACENZE
        WHERE CodiceArticolo = :COD
        ORDER BY Deposito
        INTO :RIF, :GIA
  DO
    SUSPEND;
END^

/*
 * STORIAARTICOLO (SOGGETTO, CAU, PROD, FORN)
 *   RETURNS (DATADOC, QUANTITA, DIVISA, VALOREIE, VALOREIC, SC1, SC2, SC3,
 *            SC4, VALOREOMAGGIOIE, VALOREOMAGGIOIC, PUNTOVENDITA, OMAGGIO)
 *   selectable
 * The movement lines of article PROD in the documents of one subject
 * (FATTURE.soggetto = SOGGETTO, FATTURE.codice = FORN) whose causale is of
 * kind CAU (CODMAG.causale, "Vendita", "Acquisto", ...), newest first:
 * latest DataDoc, then latest line. Only lines that count in stock
 * (Calcola 'S') are movements; quotes, orders and commitments are not.
 *  - DATADOC: the document's date; DIVISA: the line's currency, in which
 *    the values are;
 *  - QUANTITA: colli x confezione + colliomaggio x confezioneomaggio (free
 *    goods included, null factors as 0), times the causale's moltiplicatore
 *    (1 when it has none), so a sale comes back negative;
 *  - OMAGGIO: the free quantity colliomaggio x confezioneomaggio, unsigned;
 *  - VALOREIE, VALOREIC: the unit prices; SC1 to SC4: the discounts;
 *    VALOREOMAGGIOIE, VALOREOMAGGIOIC: the value discounts, as the line has
 *    them;
 *  - PUNTOVENDITA: DEPOSITI.Pdv of the line's deposit (null without one).
 * RICCLIART and RICFORART below give it for customers and suppliers.
 */
CREATE PROCEDURE STORIAARTICOLO (SOGGETTO VARCHAR(10), CAU VARCHAR(15),
  PROD INTEGER, FORN INTEGER)
RETURNS (DATADOC TIMESTAMP, QUANTITA DOUBLE PRECISION, DIVISA VARCHAR(4),
  VALOREIE DOUBLE PRECISION, VALOREIC DOUBLE PRECISION,
  SC1 DOUBLE PRECISION, SC2 DOUBLE PRECISION, SC3 DOUBLE PRECISION,
  SC4 DOUBLE PRECISION, VALOREOMAGGIOIE DOUBLE PRECISION,
  VALOREOMAGGIOIC DOUBLE PRECISION, PUNTOVENDITA VARCHAR(6),
  OMAGGIO DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT F.DataDoc,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * COALESCE(C.moltiplicatore, 1),
             M.Divisa, M.UnitarioIE, M.UnitarioIC, M.Sc1, M.Sc2, M.SC3, M.SC4,
             M.VALOREOMAGGIOIE, M.VALOREOMAGGIOIC, D.Pdv,
             COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0)
        FROM MAGAZZINO M
          JOIN FATTURE F ON F.serieprima = M.serieprima
          JOIN CODMAG C ON C.id_mag = M.id_mag
          LEFT JOIN DEPOSITI D ON D.num_mag = M.Magazzino
        WHERE M.CodiceArticolo = :PROD
          AND F.soggetto = :SOGGETTO AND F.codice = :FORN
          AND C.causale = :CAU
          AND M.Calcola = 'S'
        ORDER BY F.DataDoc DESC, M.Seriemag DESC
        INTO :DATADOC, :QUANTITA, :DIVISA, :VALOREIE, :VALOREIC, :SC1, :SC2,
             :SC3, :SC4, :VALOREOMAGGIOIE, :VALOREOMAGGIOIC, :PUNTOVENDITA,
             :OMAGGIO
  DO
    SUSPEND;
END^

/*
 * RICCLIART (CAU, PROD, FORN)    selectable
 * STORIAARTICOLO for customer FORN (FATTURE.soggetto 'Clienti'): the
 * customer's past movements of article PROD under a causale of kind CAU,
 * newest first. A caller limits the rows with "rows n".
 */
CREATE PROCEDURE RICCLIART (CAU VARCHAR(15), PROD INTEGER, FORN INTEGER)
RETURNS (DATADOC TIMESTAMP, QUANTITA DOUBLE PRECISION, DIVISA VARCHAR(4),
  VALOREIE DOUBLE PRECISION, VALOREIC DOUBLE PRECISION,
  SC1 DOUBLE PRECISION, SC2 DOUBLE PRECISION, SC3 DOUBLE PRECISION,
  SC4 DOUBLE PRECISION, VALOREOMAGGIOIE DOUBLE PRECISION,
  VALOREOMAGGIOIC DOUBLE PRECISION, PUNTOVENDITA VARCHAR(6),
  OMAGGIO DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT DATADOC, QUANTITA, DIVISA, VALOREIE, VALOREIC, SC1, SC2, SC3, SC4,
             VALOREOMAGGIOIE, VALOREOMAGGIOIC, PUNTOVENDITA, OMAGGIO
        FROM STORIAARTICOLO('Clienti', :CAU, :PROD, :FORN)
        INTO :DATADOC, :QUANTITA, :DIVISA, :VALOREIE, :VALOREIC, :SC1, :SC2,
             :SC3, :SC4, :VALOREOMAGGIOIE, :VALOREOMAGGIOIC, :PUNTOVENDITA,
             :OMAGGIO
  DO
    SUSPEND;
END^

/*
 * RICFORART (CAU, PROD, FORN)    selectable
 * STORIAARTICOLO for supplier FORN (FATTURE.soggetto 'Fornitori'): the
 * supplier's past movements of article PROD under a causale of kind CAU,
 * newest first. A caller limits the rows with "rows n".
 */
CREATE PROCEDURE RICFORART (CAU VARCHAR(15), PROD INTEGER, FORN INTEGER)
RETURNS (DATADOC TIMESTAMP, QUANTITA DOUBLE PRECISION, DIVISA VARCHAR(4),
  VALOREIE DOUBLE PRECISION, VALOREIC DOUBLE PRECISION,
  SC1 DOUBLE PRECISION, SC2 DOUBLE PRECISION, SC3 DOUBLE PRECISION,
  SC4 DOUBLE PRECISION, VALOREOMAGGIOIE DOUBLE PRECISION,
  VALOREOMAGGIOIC DOUBLE PRECISION, PUNTOVENDITA VARCHAR(6),
  OMAGGIO DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT DATADOC, QUANTITA, DIVISA, VALOREIE, VALOREIC, SC1, SC2, SC3, SC4,
             VALOREOMAGGIOIE, VALOREOMAGGIOIC, PUNTOVENDITA, OMAGGIO
        FROM STORIAARTICOLO('Fornitori', :CAU, :PROD, :FORN)
        INTO :DATADOC, :QUANTITA, :DIVISA, :VALOREIE, :VALOREIC, :SC1, :SC2,
             :SC3, :SC4, :VALOREOMAGGIOIE, :VALOREOMAGGIOIC, :PUNTOVENDITA,
             :OMAGGIO
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
