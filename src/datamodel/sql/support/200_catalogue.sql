/*
 * Supplier catalogue database: products of the suppliers' price lists, their
 * EAN codes and the history of their purchase prices.
 *
 * The importers write IdVendor = the supplier's identifier and Codice = the
 * product code, and find rows by that pair; Fornitore is often written 0.
 * The keys are therefore built on (Codice, IdVendor), and Fornitore stays an
 * ordinary column.
 */

CREATE TABLE PRODOTTI (
  Fornitore    INTEGER,
  IdVendor     VARCHAR(20) NOT NULL,
  Codice       VARCHAR(20) NOT NULL,
  Confezione   DOUBLE PRECISION,
  DataVal      TIMESTAMP,
  Desc_Interna VARCHAR(40),
  Descrizione  VARCHAR(50),
  Divisa       VARCHAR(4),
  Ean          VARCHAR(17),
  Editore      VARCHAR(10),
  Libro        VARCHAR(1),
  Listino      DOUBLE PRECISION,
  LottoMin     DOUBLE PRECISION,
  Offerta      DOUBLE PRECISION,
  Prezzo       DOUBLE PRECISION,
  Pubblico     DOUBLE PRECISION,
  Sc1Acq       DOUBLE PRECISION,
  Sc1List      DOUBLE PRECISION,
  Sc1Off       DOUBLE PRECISION,
  Sc2Acq       DOUBLE PRECISION,
  Sc2List      DOUBLE PRECISION,
  Sc2Off       DOUBLE PRECISION,
  Tecnico      DOUBLE PRECISION,
  Ult_Var      TIMESTAMP,
  -- "S" for a product the supplier no longer lists
  Obsoleto     VARCHAR(1),
  CONSTRAINT PK_PRODOTTI PRIMARY KEY (Codice, IdVendor)
);
-- products of a supplier; catalogue searches by EAN and description
CREATE INDEX IX_PRODOTTI_IDVENDOR ON PRODOTTI (IdVendor);
CREATE INDEX IX_PRODOTTI_FORNITORE ON PRODOTTI (Fornitore);
CREATE INDEX IX_PRODOTTI_EAN ON PRODOTTI (Ean);
CREATE INDEX IX_PRODOTTI_DESCRIZIONE ON PRODOTTI (Descrizione);

/*
 * One row per EAN code: writers find a row by Ean and edit or append it, and
 * a product can carry several codes, so Ean is the key. Fornitore may be
 * left empty (received codes are written with 0 or without it).
 */
CREATE TABLE EANCODE (
  Codice    VARCHAR(20),
  Ean       VARCHAR(20) NOT NULL,
  Fornitore INTEGER,
  IdVendor  VARCHAR(20),
  CONSTRAINT PK_EANCODE PRIMARY KEY (Ean)
);
-- EAN codes of a catalogue product
CREATE INDEX IX_EANCODE_CODICE_IDVENDOR ON EANCODE (Codice, IdVendor);

/* Purchase-price history: one row per product and price file received. */
CREATE TABLE VARIAZIONI (
  Acquisto     DOUBLE PRECISION,
  Codice       VARCHAR(20) NOT NULL,
  DataValidita TIMESTAMP NOT NULL,
  Divisa       VARCHAR(4),
  Fornitore    INTEGER,
  IdVendor     VARCHAR(20) NOT NULL,
  NomeFile     VARCHAR(12),
  CONSTRAINT PK_VARIAZIONI PRIMARY KEY (Codice, IdVendor, DataValidita)
);
-- latest price of a product up to a date, and the history shown per supplier
CREATE INDEX IX_VARIAZIONI_CODICE_DATA ON VARIAZIONI (Codice, DataValidita);
CREATE INDEX IX_VARIAZIONI_CODICE_FORN ON VARIAZIONI (Codice, Fornitore);

COMMIT;
