-- Document numbering: one row per numbering key, with the last number given
-- in each of the six series A, B, C, D, E and Z. Document models and some
-- settings name their key. Numbers are taken on the settings connection and
-- never given back.
-- The series are 32-bit integers, so a key and series can go past 32767.

CREATE TABLE PROGRESSIVI (
    TIPO                         VARCHAR(20) NOT NULL,
    SERIEA                       INTEGER,
    SERIEB                       INTEGER,
    SERIEC                       INTEGER,
    SERIED                       INTEGER,
    SERIEE                       INTEGER,
    SERIEZ                       INTEGER,
    CONSTRAINT PK_PROGRESSIVI PRIMARY KEY (TIPO)
);

COMMIT;
