-- The workstation's label work list: one row per article entry, in the order of insertion
-- (Riga); the three indexes give the other orders of the list.
CREATE TABLE IF NOT EXISTS Lista (
    Riga                         INTEGER PRIMARY KEY AUTOINCREMENT,
    Codice                       INTEGER,
    Reparto                      INTEGER,
    Interno                      VARCHAR(20),
    Descrizione                  VARCHAR(40),
    Confezione                   DOUBLE PRECISION,
    Imballo                      VARCHAR(2),
    Misura1                      VARCHAR(2),
    Formato                      DOUBLE PRECISION,
    Misura2                      VARCHAR(2),
    Rapporto                     DOUBLE PRECISION,
    Divisa1                      VARCHAR(1),
    Divisa2                      VARCHAR(1),
    Week                         VARCHAR(4),
    Giacenza                     DOUBLE PRECISION,
    Quantita                     SMALLINT,
    Lotto                        VARCHAR(40),
    SubImballo                   DOUBLE PRECISION,
    Prodotto                     VARCHAR(20),
    Cod_Ecr                      VARCHAR(5)
);
CREATE INDEX IF NOT EXISTS Lista_Cod ON Lista (Interno);
CREATE INDEX IF NOT EXISTS Lista_Rep ON Lista (Reparto);
CREATE INDEX IF NOT EXISTS Lista_Prod ON Lista (Prodotto);

-- The labels of the last run sent to file, one row per label to print.
CREATE TABLE IF NOT EXISTS Label (
    Riga                         INTEGER PRIMARY KEY AUTOINCREMENT,
    Articolo                     VARCHAR(20),
    Descrizione                  VARCHAR(40),
    Barcode                      VARCHAR(20),
    Stile                        VARCHAR(10),
    Lotto                        VARCHAR(40),
    Prezzo1                      DOUBLE PRECISION,
    Prezzo2                      DOUBLE PRECISION,
    Confezione                   DOUBLE PRECISION,
    Interno                      VARCHAR(20),
    Marca                        VARCHAR(20),
    Note                         TEXT
);
