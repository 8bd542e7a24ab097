/*
 * The stock row of an article in a deposit under a busy server.
 *
 * AGGIUNGIGIACENZA ran its statement again for two seconds whatever the
 * transaction, and then gave the failure to the caller. A posting whose
 * transaction waits on locks queues on the row instead: each failure
 * follows the commit of the transaction it waited for, and the next run
 * changes the version just committed, however long the queue takes on a
 * busy server. Only a wait that lasted the transaction's whole lock
 * time-out (a transaction that keeps the row) goes to the caller, which
 * runs its whole unit of work again until it succeeds or its own bound
 * passes. A transaction that does not wait keeps the two seconds of before;
 * one that waits without limit waits here as long.
 */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE AGGIUNGIGIACENZA (ART INTEGER, MAG INTEGER,
  GIA DOUBLE PRECISION)
AS
DECLARE VARIABLE FATTO SMALLINT = 0;
DECLARE VARIABLE ATTESA INTEGER;
DECLARE VARIABLE INIZIO TIMESTAMP;
DECLARE VARIABLE PRIMO TIMESTAMP;
BEGIN
  IF (ART IS NULL OR MAG IS NULL OR GIA IS NULL) THEN
    EXIT;
  /* Seconds: -1 without limit, 0 for a transaction that does not wait. */
  ATTESA = COALESCE(CAST(RDB$GET_CONTEXT('SYSTEM', 'LOCK_TIMEOUT') AS INTEGER), 0);
  PRIMO = CAST('NOW' AS TIMESTAMP);
  WHILE (FATTO = 0) DO
  BEGIN
    INIZIO = CAST('NOW' AS TIMESTAMP);
    BEGIN
      MERGE INTO GIACENZE G
        USING RDB$DATABASE ON G.CodiceArticolo = :ART AND G.Deposito = :MAG
        WHEN MATCHED THEN
          UPDATE SET G.Giacenza = COALESCE(G.Giacenza, 0) + :GIA
        WHEN NOT MATCHED THEN
          INSERT (CodiceArticolo, Deposito, Giacenza) VALUES (:ART, :MAG, :GIA);
      FATTO = 1;
      WHEN GDSCODE deadlock, GDSCODE lock_conflict, GDSCODE update_conflict,
           GDSCODE unique_key_violation, GDSCODE no_dup DO
        IF ((ATTESA = 0 AND
             DATEDIFF(MILLISECOND FROM PRIMO TO CAST('NOW' AS TIMESTAMP)) >= 2000) OR
            (ATTESA > 0 AND
             DATEDIFF(MILLISECOND FROM INIZIO TO CAST('NOW' AS TIMESTAMP)) >= ATTESA * 1000)) THEN
          EXCEPTION;
    END
  END
END^

SET TERM ; ^
