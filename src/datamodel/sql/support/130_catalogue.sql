-- Supplier catalogue database: the products of the price lists imported
-- from suppliers, their EAN codes and the history of their purchase prices.
-- Amounts are floating point.

-- The catalogue of supplier products: one row per supplier product.
CREATE TABLE PRODOTTI (
    Fornitore                    INTEGER NOT NULL,
    IdVendor                     VARCHAR(20) NOT NULL,
    Codice                       VARCHAR(20),
    Confezione                   DOUBLE PRECISION,
    DataVal                      TIMESTAMP,
    Desc_Interna                 VARCHAR(40),
    Descrizione                  VARCHAR(50),
    Divisa                       VARCHAR(4),
    Ean                          VARCHAR(17),
    Editore                      VARCHAR(10),
    Libro                        VARCHAR(1),
    Listino                      DOUBLE PRECISION,
    LottoMin                     DOUBLE PRECISION,
    Offerta                      DOUBLE PRECISION,
    Prezzo                       DOUBLE PRECISION,
    Pubblico                     DOUBLE PRECISION,
    Sc1Acq                       DOUBLE PRECISION,
    Sc1List                      DOUBLE PRECISION,
    Sc1Off                       DOUBLE PRECISION,
    Sc2Acq                       DOUBLE PRECISION,
    Sc2List                      DOUBLE PRECISION,
    Sc2Off                       DOUBLE PRECISION,
    Tecnico                      DOUBLE PRECISION,
    Ult_Var                      TIMESTAMP,
    CONSTRAINT PK_PRODOTTI PRIMARY KEY (Fornitore, IdVendor)
);

CREATE INDEX IDX_PRODOTTI_CODICE ON PRODOTTI (Codice);
CREATE INDEX IDX_PRODOTTI_EAN ON PRODOTTI (Ean);
CREATE INDEX IDX_PRODOTTI_DESCRIZIONE ON PRODOTTI (Descrizione);

-- EAN codes of the catalogue products: one row per EAN code, so a product
-- (Fornitore, IdVendor, Codice) can have several. The imports find a row
-- by its EAN and edit it or append one.
CREATE TABLE EANCODE (
    Ean                          VARCHAR(20) NOT NULL,
    Codice                       VARCHAR(20),
    Fornitore                    INTEGER,
    IdVendor                     VARCHAR(20),
    CONSTRAINT PK_EANCODE PRIMARY KEY (Ean)
);

CREATE INDEX IDX_EANCODE_PRODOTTO ON EANCODE (Fornitore, IdVendor, Codice);
CREATE INDEX IDX_EANCODE_CODICE ON EANCODE (Codice, IdVendor);

-- History of purchase-price changes of catalogue products: one row per
-- product and validity date. Not the device queue of the same name in the
-- company database.
CREATE TABLE VARIAZIONI (
    Fornitore                    INTEGER NOT NULL,
    IdVendor                     VARCHAR(20) NOT NULL,
    DataValidita                 TIMESTAMP NOT NULL,
    Acquisto                     DOUBLE PRECISION,
    Codice                       VARCHAR(20),
    Divisa                       VARCHAR(4),
    NomeFile                     VARCHAR(12),
    CONSTRAINT PK_VARIAZIONI PRIMARY KEY (Fornitore, IdVendor, DataValidita)
);

COMMIT;
