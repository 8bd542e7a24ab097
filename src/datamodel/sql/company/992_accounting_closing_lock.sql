/*
 * The accounting year-end closing is run by one workstation at a time: the
 * closing takes this row in its own transaction before it reads the balances
 * and holds it until it commits or rolls back, so that a second closing
 * started meanwhile reads the balances the first one left. DATA is the date
 * of the last closing: a closing run again on a date already closed, with no
 * balance left there, is refused instead of writing an empty closing.
 */
CREATE TABLE CHIUSURACONTABILE (
  ID   INTEGER NOT NULL,
  DATA DATE,
  CONSTRAINT PK_CHIUSURACONTABILE PRIMARY KEY (ID)
);

COMMIT;

INSERT INTO CHIUSURACONTABILE (ID) VALUES (1);
