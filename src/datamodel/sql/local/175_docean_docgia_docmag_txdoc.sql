-- The working tables the group writers leave behind, beside DocArt: the EAN codes (DocEan), the
-- stock per deposit (DocGia) and the lines of a document package (DocMag) of the last tables
-- built, and the last exported article list (TxDoc). Each writer empties and fills the ones it
-- writes; they keep that content until its next run.
CREATE TABLE IF NOT EXISTS DocEan (
    Codice    VARCHAR(100),
    Fornitore VARCHAR(100),
    Ean       VARCHAR(100),
    Eliminato VARCHAR(100),
    Pos       VARCHAR(100)
);

CREATE TABLE IF NOT EXISTS DocGia (
    Id_Art   VARCHAR(100),
    Deposito INTEGER,
    Giacenza DOUBLE PRECISION
);

CREATE TABLE IF NOT EXISTS DocMag (
    Codice      VARCHAR(100),
    Colli       INTEGER,
    Confezione  DOUBLE PRECISION,
    Acquisto    DOUBLE PRECISION,
    Sc1         DOUBLE PRECISION,
    Sc2         DOUBLE PRECISION,
    Sc3         DOUBLE PRECISION,
    Sc4         DOUBLE PRECISION,
    Data        DATE,
    Numero      INTEGER,
    Mov         INTEGER,
    Omaggio     VARCHAR(100),
    ColliO      INTEGER,
    ConfezioneO DOUBLE PRECISION
);

CREATE TABLE IF NOT EXISTS TxDoc (
    Id_Art   VARCHAR(100),
    Descriz  VARCHAR(100),
    Quantita DOUBLE PRECISION
);
