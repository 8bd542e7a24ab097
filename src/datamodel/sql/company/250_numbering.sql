/*
 * Document numbering: one row per numbering key with the last number given in
 * each of the six series. The series columns are 32-bit, so a key's numbers
 * are not capped at 32767.
 */
CREATE TABLE PROGRESSIVI (
  SERIEA INTEGER,
  SERIEB INTEGER,
  SERIEC INTEGER,
  SERIED INTEGER,
  SERIEE INTEGER,
  SERIEZ INTEGER,
  TIPO   VARCHAR(20) NOT NULL,
  CONSTRAINT PK_PROGRESSIVI PRIMARY KEY (TIPO)
);

COMMIT;
