/*
 * "Verifica Articoli" gives an article a new code only when no other article
 * has it. The check and the write are one transaction, but two workstations
 * giving the same new code to two articles at once would each find the code
 * free: the review first takes this table's row of the new code (written if
 * missing) and holds it until it commits, so the second waits for the first,
 * then runs again and finds the code taken. The rows are only locks: the
 * article that holds a code is always read from ARTICOLI.
 */
CREATE TABLE REVISIONECODICI (
  ID_ART  VARCHAR(20) NOT NULL,
  COD_ART INTEGER,
  CONSTRAINT PK_REVISIONECODICI PRIMARY KEY (ID_ART)
);
