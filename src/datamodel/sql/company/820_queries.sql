/*
 * Figures read from the registrations: quantity on order, value of an
 * order, credit of a partner, purchase costs, last sale to a customer.
 *
 * Amounts come back in the company currency (PUNTATORI.Divisa): a line or
 * registration in currency X is converted with DIVISE.cambio of X divided
 * by the cambio of the company currency. A currency that is empty, missing
 * from DIVISE or without a rate counts as rate 1.
 *
 * Net value of a movement line, VAT excluded:
 *   colli x confezione x unitarioie x (1 - sc1/100) x (1 - sc2/100)
 *   x (1 - sc3/100) x (1 - sc4/100) - valoreomaggioie
 * and its quantity colli x confezione + colliomaggio x confezioneomaggio,
 * null factors counting as 0 (free goods included).
 */

SET TERM ^ ;

/*
 * CAMBIOAZIENDA RETURNS (CAMBIO)
 * Rate of the company currency (DIVISE.cambio of PUNTATORI.Divisa of the
 * settings record), 1 when it has none.
 */
CREATE PROCEDURE CAMBIOAZIENDA
RETURNS (CAMBIO DOUBLE PRECISION)
AS
BEGIN
  SELECT D.cambio FROM PUNTATORI P JOIN DIVISE D ON D.div = P.Divisa
    WHERE P.ID = (SELECT MIN(ID) FROM PUNTATORI)
    INTO :CAMBIO;
  IF (CAMBIO IS NULL OR CAMBIO = 0) THEN
    CAMBIO = 1;
END^

/*
 * ORDINATO (ARTICOLO) RETURNS (QUANTITA)
 * Quantity of the article still expected from suppliers: the quantities
 * (free goods included) of its lines in supplier orders (FATTURE.tipodoc
 * 'Ordine'). A fulfilled order line is reduced or deleted by the
 * registration that receives the goods, so the lines hold what is still to
 * come. Orders cancelled ('D') or declared not available ('N') do not
 * count. 0 when there is nothing on order.
 */
CREATE PROCEDURE ORDINATO (ARTICOLO INTEGER)
RETURNS (QUANTITA DOUBLE PRECISION)
AS
BEGIN
  SELECT SUM(COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
             + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
    FROM MAGAZZINO M JOIN FATTURE F ON F.serieprima = M.serieprima
    WHERE M.CodiceArticolo = :ARTICOLO
      AND F.tipodoc = 'Ordine'
      AND COALESCE(F.Inoltrato, '') NOT IN ('D', 'N')
    INTO :QUANTITA;
  QUANTITA = COALESCE(QUANTITA, 0);
END^

/*
 * VALOREORDINE (RIFORD) RETURNS (IMPORTO)
 * Value of the order or commitment whose FATTURE.serieprima is RIFORD: the
 * sum of the net values of its lines, VAT excluded, in the company
 * currency. This is what is still open: fulfilled quantities have left the
 * lines. 0 for a document without lines.
 */
CREATE PROCEDURE VALOREORDINE (RIFORD INTEGER)
RETURNS (IMPORTO DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  SELECT SUM(((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
               * COALESCE(M.UnitarioIE, 0)
               * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
               * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
              - COALESCE(M.VALOREOMAGGIOIE, 0))
             * COALESCE(NULLIF(D.cambio, 0), 1))
    FROM MAGAZZINO M LEFT JOIN DIVISE D ON D.div = M.Divisa
    WHERE M.serieprima = :RIFORD
    INTO :IMPORTO;
  IMPORTO = COALESCE(IMPORTO, 0) / CAMBIO;
END^

/*
 * CREDITI (COD_MAS, COD_SUB, SEGNO) RETURNS (CREDITO)
 * Credit of a partner account: the sum of the instalments (SCADENZE.Rata)
 * still open on the registrations whose journal line for that account
 * (PRIMANOTA by serieprima, with COD_MAS, COD_SUB) has the sign SEGNO
 * ("A" for a customer's credit, "D" for a supplier's), each converted from
 * its registration's currency into the company currency. These are the
 * items that the registrations consume when they use the credit and that
 * the refunds pay back; a used item is reduced or deleted. 0 when none.
 */
CREATE PROCEDURE CREDITI (COD_MAS INTEGER, COD_SUB INTEGER, SEGNO VARCHAR(1))
RETURNS (CREDITO DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  SELECT SUM(COALESCE(S.Rata, 0) * COALESCE(NULLIF(D.cambio, 0), 1))
    FROM PRIMANOTA P
      JOIN SCADENZE S ON S.serieprima = P.serieprima
      LEFT JOIN REGISTRO R ON R.protocollo = S.protocollo
      LEFT JOIN DIVISE D ON D.div = R.Divisa
    WHERE P.Cod_Mas = :COD_MAS AND P.Cod_Sub = :COD_SUB AND P.Segno = :SEGNO
    INTO :CREDITO;
  CREDITO = COALESCE(CREDITO, 0) / CAMBIO;
END^

/*
 * ACQUISTI (ART, GIA, FIN)
 *   RETURNS (LIFO, ULT, GIO, FORN, PEZ, QUA)
 * Purchase costs of article ART from its purchases up to the date FIN
 * (every purchase when FIN is null). A purchase is a movement line that
 * counts in stock (Calcola 'S') and loads it (moltiplicatore > 0) with a
 * causale of kind 'Acquisto' (CODMAG.causale), with a quantity above 0;
 * its date is the document's DataDoc, and its unit cost is its net value
 * divided by its quantity (free goods included), in the company currency.
 *  - LIFO: value of the quantity |GIA| at the cost of the latest purchases,
 *    taken from the newest backwards; QUA: the quantity that LIFO values,
 *    less than |GIA| when the purchases do not cover it. LIFO / QUA is the
 *    unit cost of the stock; both are 0 when GIA is 0 or nothing was bought.
 *  - ULT, GIO, PEZ: unit cost, date and quantity of the latest purchase;
 *    FORN: its supplier (FATTURE.codice of a 'Fornitori' document, else 0).
 *    ULT and PEZ are 0, GIO null and FORN 0 when nothing was bought.
 * Purchases on the same date are taken newest line first.
 */
CREATE PROCEDURE ACQUISTI (ART INTEGER, GIA DOUBLE PRECISION, FIN DATE)
RETURNS (LIFO DOUBLE PRECISION, ULT DOUBLE PRECISION, GIO DATE,
  FORN INTEGER, PEZ DOUBLE PRECISION, QUA DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
DECLARE VARIABLE RESTA DOUBLE PRECISION;
DECLARE VARIABLE QUANTITA DOUBLE PRECISION;
DECLARE VARIABLE VALORE DOUBLE PRECISION;
DECLARE VARIABLE UNITARIO DOUBLE PRECISION;
DECLARE VARIABLE PRESA DOUBLE PRECISION;
DECLARE VARIABLE DATA TIMESTAMP;
DECLARE VARIABLE SOGGETTO VARCHAR(10);
DECLARE VARIABLE CODICE INTEGER;
DECLARE VARIABLE PRIMO SMALLINT;
BEGIN
  LIFO = 0;
  ULT = 0;
  GIO = NULL;
  FORN = 0;
  PEZ = 0;
  QUA = 0;
  RESTA = ABS(COALESCE(GIA, 0));
  PRIMO = 1;
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;

  FOR SELECT COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
             + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0),
             ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
               * COALESCE(M.UnitarioIE, 0)
               * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
               * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
              - COALESCE(M.VALOREOMAGGIOIE, 0))
             * COALESCE(NULLIF(D.cambio, 0), 1),
             F.DataDoc, F.soggetto, F.codice
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Acquisto'
          AND C.moltiplicatore > 0
          AND (:FIN IS NULL OR CAST(F.DataDoc AS DATE) <= :FIN)
        ORDER BY F.DataDoc DESC, M.Seriemag DESC
        INTO :QUANTITA, :VALORE, :DATA, :SOGGETTO, :CODICE
  DO
  BEGIN
    IF (QUANTITA > 0) THEN
    BEGIN
      UNITARIO = VALORE / CAMBIO / QUANTITA;
      IF (PRIMO = 1) THEN
      BEGIN
        PRIMO = 0;
        ULT = UNITARIO;
        GIO = CAST(DATA AS DATE);
        FORN = CASE WHEN SOGGETTO = 'Fornitori' THEN COALESCE(CODICE, 0) ELSE 0 END;
        PEZ = QUANTITA;
      END
      IF (RESTA > 0) THEN
      BEGIN
        PRESA = MINVALUE(RESTA, QUANTITA);
        LIFO = LIFO + PRESA * UNITARIO;
        QUA = QUA + PRESA;
        RESTA = RESTA - PRESA;
      END
      IF (RESTA <= 0) THEN
        LEAVE;
    END
  END
END^

/*
 * VENDIULTIMO (PROD, FORN)
 *   RETURNS (COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, UNITARIOIE,
 *            UNITARIOIC, SC1, SC2, SC3, SC4, VALOREOMAGGIOIE,
 *            VALOREOMAGGIOIC, DIVISA, PROVV)
 * Conditions of the last sale of article PROD to customer FORN: the values
 * of the newest movement line of the article, in the line's own currency
 * DIVISA, among the customer's documents (FATTURE.soggetto 'Clienti',
 * codice FORN) with a causale of kind 'Vendita' that count in stock
 * (Calcola 'S', so quotes, commitments and orders are left out) and carry
 * packages (colli not 0). Newest: latest DataDoc, then latest line.
 * COLLI 0 (and the other outputs null) when there is no such sale.
 */
CREATE PROCEDURE VENDIULTIMO (PROD INTEGER, FORN INTEGER)
RETURNS (COLLI INTEGER, CONFEZIONE DOUBLE PRECISION, COLLIOMAGGIO INTEGER,
  CONFEZIONEOMAGGIO DOUBLE PRECISION, UNITARIOIE DOUBLE PRECISION,
  UNITARIOIC DOUBLE PRECISION, SC1 DOUBLE PRECISION, SC2 DOUBLE PRECISION,
  SC3 DOUBLE PRECISION, SC4 DOUBLE PRECISION,
  VALOREOMAGGIOIE DOUBLE PRECISION, VALOREOMAGGIOIC DOUBLE PRECISION,
  DIVISA VARCHAR(4), PROVV DOUBLE PRECISION)
AS
BEGIN
  SELECT FIRST 1 M.colli, M.confezione, M.colliomaggio, M.confezioneomaggio,
         M.UnitarioIE, M.UnitarioIC, M.Sc1, M.Sc2, M.SC3, M.SC4,
         M.VALOREOMAGGIOIE, M.VALOREOMAGGIOIC, M.Divisa, M.PROVV
    FROM MAGAZZINO M
      JOIN FATTURE F ON F.serieprima = M.serieprima
      JOIN CODMAG C ON C.id_mag = M.id_mag
    WHERE M.CodiceArticolo = :PROD
      AND F.soggetto = 'Clienti' AND F.codice = :FORN
      AND C.causale = 'Vendita'
      AND M.Calcola = 'S'
      AND COALESCE(M.colli, 0) <> 0
    ORDER BY F.DataDoc DESC, M.Seriemag DESC
    INTO :COLLI, :CONFEZIONE, :COLLIOMAGGIO, :CONFEZIONEOMAGGIO, :UNITARIOIE,
         :UNITARIOIC, :SC1, :SC2, :SC3, :SC4, :VALOREOMAGGIOIE,
         :VALOREOMAGGIOIC, :DIVISA, :PROVV;
  COLLI = COALESCE(COLLI, 0);
END^

SET TERM ; ^

COMMIT;
