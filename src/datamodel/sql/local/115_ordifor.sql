-- The supplier statistics and the order sheet (local store): one row per article of the last
-- run, emptied by every run. The registration's list of recalled orders shares the table
-- through Cod_Art; the table only ever holds working rows, so it is made anew.
DROP TABLE IF EXISTS Ordifor;
CREATE TABLE Ordifor (
    Cod_Art     INTEGER,
    Id_Art      VARCHAR(20),
    Descriz     VARCHAR(40),
    AcqAPQ      DOUBLE,
    AcqAPV      DOUBLE,
    AcqACQ      DOUBLE,
    AcqACV      DOUBLE,
    VenAPQ      DOUBLE,
    VenAPV      DOUBLE,
    VenAPS      DOUBLE,
    VenACQ      DOUBLE,
    VenACV      DOUBLE,
    VenACS      DOUBLE,
    UltFData    DATE,
    UltFQnt     DOUBLE,
    UltFVal     DOUBLE,
    UltFFor     INTEGER,
    UltFCod     VARCHAR(30),
    ScorteQnt   DOUBLE,
    ScorteVal   DOUBLE,
    Promozione  VARCHAR(30),
    Inizio      DATE,
    Fine        DATE,
    SellInizio  DATE,
    SellFine    DATE,
    Reparto     VARCHAR(16),
    UltDData    DATE,
    UltDQnt     DOUBLE,
    UltDVal     DOUBLE,
    UltDFor     INTEGER,
    Eliminato   VARCHAR(1)
);
