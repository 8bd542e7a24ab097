-- The sales profitability (local store): one row per article sold in the period of the last run,
-- emptied by every run, printed as reports 145 and 146.
CREATE TABLE IF NOT EXISTS Reddito (
    COD_ART     INTEGER PRIMARY KEY,
    ID_ART      VARCHAR(20),
    DESCRIZ     VARCHAR(40),
    QUANTITA    DOUBLE DEFAULT 0,
    VALORE      DOUBLE DEFAULT 0,
    COSTO       DOUBLE DEFAULT 0,
    COD_REP     INTEGER,
    ID_SUB      VARCHAR(8),
    CONFEZIONE  DOUBLE,
    REPARTO     VARCHAR(25),
    SUBFAMIGLIA VARCHAR(25),
    ID_REP      VARCHAR(8)
);
