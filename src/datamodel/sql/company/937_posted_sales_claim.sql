/*
 * A posting takes its sales file, by kind, size and digest, as the first write of its
 * transaction, before any number: a second workstation posting the same file meets this row,
 * waits for the first one's commit or gives up, and rolls back having taken nothing. The row
 * names its document once written (a row whose document was deleted is given up by the next
 * posting of the file) and the archive name the posting chose (file name only): no two
 * postings archive under one name, whatever their folders.
 */

CREATE TABLE VENDUTIPRESI (
  Tipo          VARCHAR(10) NOT NULL,
  Dimensione    BIGINT NOT NULL,
  Impronta      VARCHAR(64) NOT NULL,
  serieprima    INTEGER,
  NomeArchivio  VARCHAR(255),
  CONSTRAINT PK_VENDUTIPRESI PRIMARY KEY (Tipo, Dimensione, Impronta),
  CONSTRAINT UQ_VENDUTIPRESI_ARCHIVIO UNIQUE (NomeArchivio)
);

COMMIT;
