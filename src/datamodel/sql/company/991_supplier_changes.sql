/*
 * VERSIONEFORNITORI
 * A count of the changes to the suppliers (FORNITORI): a workstation that
 * keeps the suppliers' list in memory reads SUM(MODIFICHE) over these few
 * rows instead of the whole table to know whether the list must be read
 * again. The sum grows with every committed insert, update or delete of a
 * supplier, and only when it commits, so that a reader never takes a change
 * still open elsewhere as already seen (a generator, which moves before the
 * commit, would let the list be read between the two and keep it stale).
 *
 * The count is spread over 16 rows so that workstations writing suppliers at
 * the same time do not collide on one row: each starts at the row of its
 * attachment and moves to the next when another open transaction holds it.
 * Only when every row is held does the conflict reach the writer.
 */

CREATE TABLE VERSIONEFORNITORI (
  Posto     SMALLINT NOT NULL,
  Modifiche BIGINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_VERSIONEFORNITORI PRIMARY KEY (Posto)
);

COMMIT;

SET TERM ^ ;

EXECUTE BLOCK
AS
DECLARE VARIABLE P SMALLINT = 0;
BEGIN
  WHILE (P < 16) DO
  BEGIN
    UPDATE OR INSERT INTO VERSIONEFORNITORI (Posto, Modifiche) VALUES (:P, 0)
      MATCHING (Posto);
    P = P + 1;
  END
END^

CREATE OR ALTER TRIGGER FORNITORI_VERSIONE FOR FORNITORI
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100
AS
DECLARE VARIABLE P SMALLINT;
DECLARE VARIABLE PROVE SMALLINT = 1;
BEGIN
  P = MOD(CURRENT_CONNECTION, 16);
  WHILE (PROVE < 16) DO
  BEGIN
    BEGIN
      UPDATE VERSIONEFORNITORI SET Modifiche = Modifiche + 1 WHERE Posto = :P;
      EXIT;
      WHEN GDSCODE deadlock, GDSCODE lock_conflict, GDSCODE update_conflict, GDSCODE lock_timeout DO
        P = MOD(P + 1, 16);
    END
    PROVE = PROVE + 1;
  END
  UPDATE VERSIONEFORNITORI SET Modifiche = Modifiche + 1 WHERE Posto = :P;
END^

SET TERM ; ^

COMMIT;
