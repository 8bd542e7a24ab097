/*
 * How many times "Genera Ordini Libri" has ordered from a requirement list. A list
 * remembers the number it was built under; a generation raises it in its own
 * transaction, only from that value, so each list is ordered once and a list
 * built before another generation is refused until it is computed again.
 */

CREATE TABLE GENERAZIONI_LIBRI (
  ID     SMALLINT NOT NULL PRIMARY KEY,
  NUMERO INTEGER DEFAULT 0 NOT NULL
);

COMMIT;

INSERT INTO GENERAZIONI_LIBRI (ID, NUMERO) VALUES (1, 0);

COMMIT;
