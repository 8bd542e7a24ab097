/*
 * The stock row of an article in a deposit under several workstations.
 *
 * Workstations registering documents on the same article update the same
 * GIACENZE row. In Firebird 3 a transaction that meets the row changed by
 * another, still open, transaction fails at once (no wait), and one that
 * meets a row another workstation inserted and has not committed passes
 * over it and then collides with its key. Either failure undid the whole
 * registration.
 *
 * AGGIUNGIGIACENZA now changes the row in one statement that adds to the
 * value the row holds (MERGE: no value read beforehand can be stale), and
 * runs that statement again while the row is held by another transaction,
 * for up to two seconds: a registration holds the row only until its
 * commit, a moment after its stock lines. After that the failure goes to
 * the caller as before.
 */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE AGGIUNGIGIACENZA (ART INTEGER, MAG INTEGER,
  GIA DOUBLE PRECISION)
AS
DECLARE VARIABLE FATTO SMALLINT = 0;
DECLARE VARIABLE INIZIO TIMESTAMP;
BEGIN
  IF (ART IS NULL OR MAG IS NULL OR GIA IS NULL) THEN
    EXIT;
  INIZIO = CAST('NOW' AS TIMESTAMP);
  WHILE (FATTO = 0) DO
  BEGIN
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
        IF (DATEDIFF(MILLISECOND FROM INIZIO TO CAST('NOW' AS TIMESTAMP)) >= 2000) THEN
          EXCEPTION;
    END
  END
END^

SET TERM ; ^
