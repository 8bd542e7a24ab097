/*
 * Document numbers taken and not yet used.
 *
 * A registration takes its document number from PROGRESSIVI in a committed
 * transaction of its own, before it writes the document. When the
 * registration then fails, the number is given back if no later number was
 * taken meanwhile; when it cannot be (a later number was taken, or the
 * workstation died), the number would be a gap in the numbering with no
 * trace. Each take therefore writes a row here in the same transaction, and
 * the registration that uses the number deletes it in its own: the rows
 * left are the numbers taken and never used, which the counter check lists.
 */

CREATE TABLE NUMERIPRESI (
  TIPO   VARCHAR(20) NOT NULL,
  SERIE  VARCHAR(10) NOT NULL,
  NUMERO INTEGER NOT NULL,
  PRESO  TIMESTAMP,
  CONSTRAINT PK_NUMERIPRESI PRIMARY KEY (TIPO, SERIE, NUMERO)
);
