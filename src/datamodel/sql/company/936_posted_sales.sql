/*
 * The sales files of the tills and scales that were posted, one row per posting, written in the
 * posting's own transaction. The sales file leaves its folder only after the commit, so a
 * workstation that stops in between finds it again at the next reception: the file's size and
 * SHA-256 digest tell that it was posted, and when, and under which document, so that it is
 * archived instead of being posted a second time, with the marks of its codes not found
 * (NonTrovati: the record numbers, 0-based, separated by commas). A row counts only while its document
 * (FATTURE.serieprima) is still there: a deleted posting can be made again.
 */

CREATE TABLE VENDUTIREGISTRATI (
  serieprima                INTEGER NOT NULL,
  Tipo                      VARCHAR(10) NOT NULL,
  NomeFile                  VARCHAR(1024),
  Dimensione                BIGINT NOT NULL,
  Impronta                  VARCHAR(64) NOT NULL,
  DataVendite               DATE,
  NumDoc                    INTEGER,
  Archivio                  VARCHAR(1024),
  NonTrovati                BLOB SUB_TYPE TEXT,
  Registrato                TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_VENDUTIREGISTRATI PRIMARY KEY (serieprima)
);

CREATE INDEX VENDUTIREGISTRATI_IMPRONTA ON VENDUTIREGISTRATI (Impronta);

COMMIT;
