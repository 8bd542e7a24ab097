/*
 * The order each order file waiting in an exchange folder holds. An order
 * file carries no order number, and the names of two orders can coincide
 * (the last three digits of the number), so a file still waiting for the
 * transfer is never replaced by another order's. A row whose file is gone
 * counts as free. Several workstations write the same upload folder, so the
 * rows live in the company database.
 */

CREATE TABLE ORDINIFILE (
  FILE        VARCHAR(255) NOT NULL,
  SERIEPRIMA  INTEGER NOT NULL,
  CONSTRAINT PK_ORDINIFILE PRIMARY KEY (FILE)
);
