-- The day's sales summaries: filled by the till and scale posting and by the period sales
-- analysis, read by their composite reports. The till closing keeps one scratch row in cassa,
-- the receipt recall several rows per code in plu, so neither table has a unique key.

-- One row per department.
CREATE TABLE IF NOT EXISTS cassa (
    Riga                         INTEGER PRIMARY KEY AUTOINCREMENT,
    Cod_Rep                      INTEGER,
    Reparto                      VARCHAR(40),
    Famiglia                     VARCHAR(40),
    SubFamiglia                  VARCHAR(40),
    Venduto                      DOUBLE PRECISION DEFAULT 0,
    Costo                        DOUBLE PRECISION DEFAULT 0,
    VendutoC                     DOUBLE PRECISION DEFAULT 0,
    Referenze                    INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS cassa_Rep ON cassa (Cod_Rep);

-- One row per article code.
CREATE TABLE IF NOT EXISTS plu (
    Riga                         INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice                       VARCHAR(20),
    Descrizione                  VARCHAR(60),
    Quantita                     DOUBLE PRECISION DEFAULT 0,
    Venduto                      DOUBLE PRECISION DEFAULT 0,
    Costo                        DOUBLE PRECISION DEFAULT 0,
    VendutoC                     DOUBLE PRECISION DEFAULT 0
);
CREATE INDEX IF NOT EXISTS plu_Codice ON plu (Codice);
