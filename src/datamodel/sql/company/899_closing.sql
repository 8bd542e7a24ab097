/*
 * Year-end closing and balance sheet: balances of every account at a date,
 * the stock at the closing date and the purge of the closed year.
 */

SET TERM ^ ;

/*
 * SALDI (FINE) RETURNS (COD_MAS, COD_SUB, DIVISA, DARE, AVERE)    selectable
 * One row per ledger group, sub-account and registration currency that has
 * journal lines in registrations dated up to FINE (the whole day included):
 * the debit ("D") and credit ("A") totals of those lines, in that currency.
 * Callers convert with DIVISE.cambio of DIVISA. A line of neither sign counts
 * 0 on both sides; lines of a registration without a date are left out.
 */
CREATE PROCEDURE SALDI (FINE DATE)
RETURNS (COD_MAS INTEGER, COD_SUB INTEGER, DIVISA VARCHAR(4),
  DARE DOUBLE PRECISION, AVERE DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT P.Cod_Mas, P.Cod_Sub, R.Divisa,
             SUM(CASE WHEN P.Segno = 'D' THEN COALESCE(P.Importo, 0) ELSE 0 END),
             SUM(CASE WHEN P.Segno = 'A' THEN COALESCE(P.Importo, 0) ELSE 0 END)
        FROM REGISTRO R JOIN PRIMANOTA P ON P.Protocollo = R.protocollo
        WHERE R.datareg < DATEADD(1 DAY TO CAST(:FINE AS TIMESTAMP))
        GROUP BY P.Cod_Mas, P.Cod_Sub, R.Divisa
        INTO :COD_MAS, :COD_SUB, :DIVISA, :DARE, :AVERE
  DO
    SUSPEND;
END^

/*
 * AGGIUNGISTORICO (ART, DEP, GIA)
 * Adds GIA to the closing stock of article ART in deposit DEP, creating the
 * STORICO row when it is missing.
 */
CREATE PROCEDURE AGGIUNGISTORICO (ART INTEGER, DEP INTEGER, GIA DOUBLE PRECISION)
AS
BEGIN
  UPDATE STORICO SET Giacenza = COALESCE(Giacenza, 0) + :GIA
    WHERE CodiceArticolo = :ART AND Deposito = :DEP;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO STORICO (CodiceArticolo, Deposito, Giacenza)
      VALUES (:ART, :DEP, :GIA);
END^

/*
 * MAGMOV (RIF)
 * Adds the stock effect of the movement lines of the journal line RIF
 * (MAGAZZINO.serieprima = RIF) to STORICO, by the rules the GIACENZE
 * triggers follow (810_stock.sql): only counting lines of an article, the
 * quantity signed by the causale, on the line's deposit, and the opposite
 * quantity on the receiving deposit of a transfer. Run for every journal
 * line of the registrations up to a date, after STORICO was emptied, it
 * leaves in STORICO the stock of every article and deposit at that date.
 * A closing runs it once per journal line of the year, so the lines must be
 * reached through the serieprima index alone: the outer join makes
 * MAGAZZINO the driving table (the WHERE still drops lines whose causale is
 * missing or has no moltiplicatore), and "+ 0" keeps the optimizer from
 * adding the article index, which for "> 0" covers every line.
 */
CREATE PROCEDURE MAGMOV (RIF INTEGER)
AS
DECLARE VARIABLE ART INTEGER;
DECLARE VARIABLE DEP INTEGER;
DECLARE VARIABLE DEPRIC INTEGER;
DECLARE VARIABLE QUANTITA DOUBLE PRECISION;
BEGIN
  FOR SELECT M.CodiceArticolo, COALESCE(M.Magazzino, 0), COALESCE(M.Corrispondente, 0),
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore
        FROM MAGAZZINO M LEFT JOIN CODMAG C ON C.id_mag = M.id_mag
        WHERE M.serieprima = :RIF AND M.Calcola = 'S' AND M.CodiceArticolo + 0 > 0
          AND C.moltiplicatore IS NOT NULL
        INTO :ART, :DEP, :DEPRIC, :QUANTITA
  DO
  BEGIN
    IF (QUANTITA <> 0) THEN
    BEGIN
      EXECUTE PROCEDURE AGGIUNGISTORICO (ART, DEP, QUANTITA);
      IF (DEPRIC <> 0 AND DEPRIC <> DEP) THEN
        EXECUTE PROCEDURE AGGIUNGISTORICO (ART, DEPRIC, -QUANTITA);
    END
  END
END^

/*
 * ELIMINAMAGAZZINO (PROT)
 * Deletes the stock lines of the registration PROT and their logistic
 * details: the lines that hang on any of its journal lines or on its
 * documents (FATTURE). The stock follows through the MAGAZZINO triggers
 * unless the transaction bypasses them. Runs in the caller's transaction.
 * The lines are reached key by key so that each delete uses the serieprima
 * index.
 */
CREATE PROCEDURE ELIMINAMAGAZZINO (PROT INTEGER)
AS
DECLARE VARIABLE S INTEGER;
BEGIN
  FOR SELECT serieprima FROM PRIMANOTA WHERE Protocollo = :PROT
      UNION
      SELECT serieprima FROM FATTURE WHERE Protocollo = :PROT
      INTO :S
  DO
  BEGIN
    DELETE FROM DETTAGLI WHERE serieprima = :S;
    DELETE FROM MAGAZZINO WHERE serieprima = :S;
  END
END^

/*
 * ELIMINAREGISTRO (PROT)
 * Deletes the registration PROT whole: the rows ELIMINAPROTOCOLLO deletes
 * (tax lines, logistic details and stock lines of its documents, its due
 * dates, commissions, document data and journal lines), then its REGISTRO
 * row. Runs in the caller's transaction; an unknown PROT deletes nothing.
 * The document rows are reached key by key so that each delete uses an
 * index.
 */
CREATE PROCEDURE ELIMINAREGISTRO (PROT INTEGER)
AS
DECLARE VARIABLE S INTEGER;
BEGIN
  FOR SELECT serieprima FROM FATTURE WHERE Protocollo = :PROT INTO :S
  DO
  BEGIN
    DELETE FROM ERARIO WHERE serieprima = :S;
    DELETE FROM DETTAGLI WHERE serieprima = :S;
    DELETE FROM MAGAZZINO WHERE serieprima = :S;
  END
  DELETE FROM SCADENZE WHERE protocollo = :PROT;
  DELETE FROM PROVVIGIONI WHERE Protocollo = :PROT;
  DELETE FROM FATTURE WHERE Protocollo = :PROT;
  DELETE FROM PRIMANOTA WHERE Protocollo = :PROT;
  DELETE FROM REGISTRO WHERE protocollo = :PROT;
END^

SET TERM ; ^

COMMIT;
