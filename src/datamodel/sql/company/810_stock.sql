/*
 * Stock by article and deposit.
 *
 * GIACENZE holds the stock of every article in every deposit, kept in step
 * with the movement lines of MAGAZZINO by the four triggers below, so that
 * the stock queries read one row instead of summing the movements.
 *
 * The stock effect of a movement line:
 *  - only lines with Calcola = 'S' and an article (CodiceArticolo > 0)
 *    count;
 *  - its quantity is colli x confezione + colliomaggio x confezioneomaggio
 *    (a null factor counts as 0), times the moltiplicatore of its causale
 *    (CODMAG by id_mag: +1 load, -1 unload; a causale missing from CODMAG
 *    or without a moltiplicatore moves nothing);
 *  - the quantity goes to the line's deposit (Magazzino, null as 0);
 *  - a transfer line names the receiving deposit in Corrispondente (not
 *    null, not 0 and not the line's own deposit): that deposit gets the
 *    opposite quantity, so a transfer moves goods between deposits and
 *    leaves the total stock unchanged.
 * The multiplier is read when the line is written: a causale whose type is
 * changed later leaves GIACENZE behind the movements until the stock check
 * rebuilds it (CALCLIS and AGGIUNGIGIACENZA).
 *
 * Bypass: a transaction that sets the context variable
 *   RDB$SET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS', '1')
 * writes and deletes movement lines without touching GIACENZE. The
 * year-end warehouse closing uses it for the transaction in which it
 * replaces the movements of the closed year by the carried-forward stock,
 * which leaves the stock as it is. The variable lives and dies with that
 * transaction; other connections are not affected and no DDL is run.
 *
 * Concurrency: two open transactions that move the same article in the
 * same deposit update the same GIACENZE row; the second waits for the
 * first and, in Firebird 3, gets an update conflict when the first commits.
 */

SET TERM ^ ;

/*
 * AGGIUNGIGIACENZA (ART, MAG, GIA)
 * Adds GIA to the stock of article ART in deposit MAG, creating the
 * GIACENZE row when it is missing. Used by the triggers, and by the stock
 * check to rebuild GIACENZE (after emptying it, one call per article and
 * deposit with the stock calculated by CALCLIS). A null GIA adds nothing.
 */
CREATE PROCEDURE AGGIUNGIGIACENZA (ART INTEGER, MAG INTEGER,
  GIA DOUBLE PRECISION)
AS
BEGIN
  IF (ART IS NULL OR MAG IS NULL OR GIA IS NULL) THEN
    EXIT;
  UPDATE GIACENZE SET Giacenza = COALESCE(Giacenza, 0) + :GIA
    WHERE CodiceArticolo = :ART AND Deposito = :MAG;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO GIACENZE (CodiceArticolo, Deposito, Giacenza)
      VALUES (:ART, :MAG, :GIA);
END^

/*
 * QUANTITAMOVIMENTO (IDMAG, COLLI, CONFEZIONE, COLLIOMAGGIO,
 *   CONFEZIONEOMAGGIO, CALCOLA) RETURNS (QUANTITA)
 * Signed stock quantity of one movement line, by the rules at the head of
 * this file: 0 for a line that does not count.
 */
CREATE PROCEDURE QUANTITAMOVIMENTO (IDMAG VARCHAR(3), COLLI INTEGER,
  CONFEZIONE DOUBLE PRECISION, COLLIOMAGGIO INTEGER,
  CONFEZIONEOMAGGIO DOUBLE PRECISION, CALCOLA VARCHAR(1))
RETURNS (QUANTITA DOUBLE PRECISION)
AS
DECLARE VARIABLE SEGNO SMALLINT;
BEGIN
  QUANTITA = 0;
  IF (CALCOLA IS DISTINCT FROM 'S') THEN
    EXIT;
  SELECT moltiplicatore FROM CODMAG WHERE id_mag = :IDMAG INTO :SEGNO;
  IF (SEGNO IS NULL) THEN
    EXIT;
  QUANTITA = (COALESCE(COLLI, 0) * COALESCE(CONFEZIONE, 0)
            + COALESCE(COLLIOMAGGIO, 0) * COALESCE(CONFEZIONEOMAGGIO, 0)) * SEGNO;
END^

/*
 * MUOVIGIACENZA (ART, DEP, DEPRIC, IDMAG, COLLI, CONFEZIONE, COLLIOMAGGIO,
 *   CONFEZIONEOMAGGIO, CALCOLA, VERSO, RICEVENTE)
 * Applies one image of a movement line to GIACENZE, VERSO +1 to add it
 * (a line written) or -1 to take it away (a line deleted, or the old image
 * of an updated line). With RICEVENTE 0 the line's own deposit DEP is
 * moved; with RICEVENTE 1 the receiving deposit DEPRIC of a transfer is
 * moved the opposite way (nothing when the line is no transfer).
 */
CREATE PROCEDURE MUOVIGIACENZA (ART INTEGER, DEP INTEGER, DEPRIC INTEGER,
  IDMAG VARCHAR(3), COLLI INTEGER, CONFEZIONE DOUBLE PRECISION,
  COLLIOMAGGIO INTEGER, CONFEZIONEOMAGGIO DOUBLE PRECISION,
  CALCOLA VARCHAR(1), VERSO SMALLINT, RICEVENTE SMALLINT)
AS
DECLARE VARIABLE QUANTITA DOUBLE PRECISION;
BEGIN
  IF (COALESCE(ART, 0) <= 0) THEN
    EXIT;
  DEP = COALESCE(DEP, 0);
  IF (RICEVENTE = 1 AND (COALESCE(DEPRIC, 0) = 0 OR DEPRIC = DEP)) THEN
    EXIT;

  EXECUTE PROCEDURE QUANTITAMOVIMENTO (IDMAG, COLLI, CONFEZIONE,
    COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA) RETURNING_VALUES :QUANTITA;
  IF (QUANTITA = 0) THEN
    EXIT;

  IF (RICEVENTE = 1) THEN
    EXECUTE PROCEDURE AGGIUNGIGIACENZA (ART, DEPRIC, -QUANTITA * VERSO);
  ELSE
    EXECUTE PROCEDURE AGGIUNGIGIACENZA (ART, DEP, QUANTITA * VERSO);
END^

/*
 * GIACENZA (ARTICOLO) RETURNS (GIACENZA)
 * Stock of an article over all deposits: the sum of its GIACENZE rows,
 * 0 when it has none.
 */
CREATE PROCEDURE GIACENZA (ARTICOLO INTEGER)
RETURNS (GIACENZA DOUBLE PRECISION)
AS
BEGIN
  SELECT SUM(Giacenza) FROM GIACENZE WHERE CodiceArticolo = :ARTICOLO
    INTO :GIACENZA;
  GIACENZA = COALESCE(GIACENZA, 0);
END^

/*
 * GIADEP (ART, DEP) RETURNS (GIA)
 * Stock of an article in one deposit (DEPOSITI.num_mag), 0 when GIACENZE
 * has no row for them.
 */
CREATE PROCEDURE GIADEP (ART INTEGER, DEP INTEGER)
RETURNS (GIA DOUBLE PRECISION)
AS
BEGIN
  SELECT Giacenza FROM GIACENZE WHERE CodiceArticolo = :ART AND Deposito = :DEP
    INTO :GIA;
  GIA = COALESCE(GIA, 0);
END^

/*
 * CALCLIS (COD) RETURNS (RIF, GIA)    selectable
 * Stock of article COD calculated from its movement lines, one row per
 * deposit (RIF = the deposit number, GIA = the stock there), by the same
 * rules as the triggers. An article without counting movements gives no
 * rows. The stock check compares these rows with GIACENZE, or rebuilds
 * GIACENZE from them. The causale is joined on "M.id_mag || ''" so that the
 * server does not combine its index with the article's and walk every
 * movement of each causale on each call: only the article's own movements
 * are read.
 */
CREATE PROCEDURE CALCLIS (COD INTEGER)
RETURNS (RIF INTEGER, GIA DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT D.DEPOSITO, SUM(D.QUANTITA)
      FROM (
        SELECT COALESCE(M.Magazzino, 0) AS DEPOSITO,
               (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
                + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
               * C.moltiplicatore AS QUANTITA
          FROM MAGAZZINO M JOIN CODMAG C ON C.id_mag = M.id_mag || ''
          WHERE M.CodiceArticolo = :COD AND M.Calcola = 'S'
            AND C.moltiplicatore IS NOT NULL
        UNION ALL
        SELECT M.Corrispondente,
               -(COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
                 + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
               * C.moltiplicatore
          FROM MAGAZZINO M JOIN CODMAG C ON C.id_mag = M.id_mag || ''
          WHERE M.CodiceArticolo = :COD AND M.Calcola = 'S'
            AND C.moltiplicatore IS NOT NULL
            AND M.Corrispondente <> 0
            AND M.Corrispondente <> COALESCE(M.Magazzino, 0)
      ) D
      GROUP BY D.DEPOSITO
      INTO :RIF, :GIA
  DO
    SUSPEND;
END^

/*
 * Triggers on MAGAZZINO. "_ins" adds the image of a line that was written,
 * "_can" takes away the image of a line that was deleted; an update takes
 * the old image away and adds the new one. An update that changes none of
 * the columns the stock depends on (say a line marked fulfilled or
 * available) leaves GIACENZE alone. All four are skipped while the
 * transaction sets V2K_NO_STOCK_TRIGGERS (see the head of this file).
 *   giac_mag_ins, giac_mag_can: the line's own deposit;
 *   set_mag_ins, set_mag_can:   the receiving deposit of a transfer.
 */
CREATE TRIGGER giac_mag_ins FOR MAGAZZINO
ACTIVE AFTER INSERT OR UPDATE POSITION 10
AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS') IS NOT NULL) THEN
    EXIT;
  IF (UPDATING
      AND NEW.CodiceArticolo IS NOT DISTINCT FROM OLD.CodiceArticolo
      AND NEW.Magazzino IS NOT DISTINCT FROM OLD.Magazzino
      AND NEW.id_mag IS NOT DISTINCT FROM OLD.id_mag
      AND NEW.colli IS NOT DISTINCT FROM OLD.colli
      AND NEW.confezione IS NOT DISTINCT FROM OLD.confezione
      AND NEW.colliomaggio IS NOT DISTINCT FROM OLD.colliomaggio
      AND NEW.confezioneomaggio IS NOT DISTINCT FROM OLD.confezioneomaggio
      AND NEW.Calcola IS NOT DISTINCT FROM OLD.Calcola) THEN
    EXIT;
  EXECUTE PROCEDURE MUOVIGIACENZA (NEW.CodiceArticolo, NEW.Magazzino,
    NEW.Corrispondente, NEW.id_mag, NEW.colli, NEW.confezione,
    NEW.colliomaggio, NEW.confezioneomaggio, NEW.Calcola, 1, 0);
END^

CREATE TRIGGER giac_mag_can FOR MAGAZZINO
ACTIVE AFTER UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS') IS NOT NULL) THEN
    EXIT;
  IF (UPDATING
      AND NEW.CodiceArticolo IS NOT DISTINCT FROM OLD.CodiceArticolo
      AND NEW.Magazzino IS NOT DISTINCT FROM OLD.Magazzino
      AND NEW.id_mag IS NOT DISTINCT FROM OLD.id_mag
      AND NEW.colli IS NOT DISTINCT FROM OLD.colli
      AND NEW.confezione IS NOT DISTINCT FROM OLD.confezione
      AND NEW.colliomaggio IS NOT DISTINCT FROM OLD.colliomaggio
      AND NEW.confezioneomaggio IS NOT DISTINCT FROM OLD.confezioneomaggio
      AND NEW.Calcola IS NOT DISTINCT FROM OLD.Calcola) THEN
    EXIT;
  EXECUTE PROCEDURE MUOVIGIACENZA (OLD.CodiceArticolo, OLD.Magazzino,
    OLD.Corrispondente, OLD.id_mag, OLD.colli, OLD.confezione,
    OLD.colliomaggio, OLD.confezioneomaggio, OLD.Calcola, -1, 0);
END^

CREATE TRIGGER set_mag_ins FOR MAGAZZINO
ACTIVE AFTER INSERT OR UPDATE POSITION 20
AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS') IS NOT NULL) THEN
    EXIT;
  IF (UPDATING
      AND NEW.CodiceArticolo IS NOT DISTINCT FROM OLD.CodiceArticolo
      AND NEW.Magazzino IS NOT DISTINCT FROM OLD.Magazzino
      AND NEW.Corrispondente IS NOT DISTINCT FROM OLD.Corrispondente
      AND NEW.id_mag IS NOT DISTINCT FROM OLD.id_mag
      AND NEW.colli IS NOT DISTINCT FROM OLD.colli
      AND NEW.confezione IS NOT DISTINCT FROM OLD.confezione
      AND NEW.colliomaggio IS NOT DISTINCT FROM OLD.colliomaggio
      AND NEW.confezioneomaggio IS NOT DISTINCT FROM OLD.confezioneomaggio
      AND NEW.Calcola IS NOT DISTINCT FROM OLD.Calcola) THEN
    EXIT;
  EXECUTE PROCEDURE MUOVIGIACENZA (NEW.CodiceArticolo, NEW.Magazzino,
    NEW.Corrispondente, NEW.id_mag, NEW.colli, NEW.confezione,
    NEW.colliomaggio, NEW.confezioneomaggio, NEW.Calcola, 1, 1);
END^

CREATE TRIGGER set_mag_can FOR MAGAZZINO
ACTIVE AFTER UPDATE OR DELETE POSITION 20
AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS') IS NOT NULL) THEN
    EXIT;
  IF (UPDATING
      AND NEW.CodiceArticolo IS NOT DISTINCT FROM OLD.CodiceArticolo
      AND NEW.Magazzino IS NOT DISTINCT FROM OLD.Magazzino
      AND NEW.Corrispondente IS NOT DISTINCT FROM OLD.Corrispondente
      AND NEW.id_mag IS NOT DISTINCT FROM OLD.id_mag
      AND NEW.colli IS NOT DISTINCT FROM OLD.colli
      AND NEW.confezione IS NOT DISTINCT FROM OLD.confezione
      AND NEW.colliomaggio IS NOT DISTINCT FROM OLD.colliomaggio
      AND NEW.confezioneomaggio IS NOT DISTINCT FROM OLD.confezioneomaggio
      AND NEW.Calcola IS NOT DISTINCT FROM OLD.Calcola) THEN
    EXIT;
  EXECUTE PROCEDURE MUOVIGIACENZA (OLD.CodiceArticolo, OLD.Magazzino,
    OLD.Corrispondente, OLD.id_mag, OLD.colli, OLD.confezione,
    OLD.colliomaggio, OLD.confezioneomaggio, OLD.Calcola, -1, 1);
END^

SET TERM ; ^

COMMIT;
