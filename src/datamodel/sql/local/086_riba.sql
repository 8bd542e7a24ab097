-- Work tables of the bills windows (local store).

-- The customer's due dates that new bills replace, amounts in the company
-- currency. Emptied at each new selection.
CREATE TABLE IF NOT EXISTS selezione (
    IdRiga      INTEGER PRIMARY KEY,
    Scadenza    DATE,
    Rata        DOUBLE,
    Tipodoc     VARCHAR(20),
    NumDoc      INTEGER,
    DataDoc     DATE,
    Note        VARCHAR(50),
    Seriescad   INTEGER,
    Protocollo  INTEGER,
    Serieprima  INTEGER,
    Nominativo  VARCHAR(40),
    Segno       VARCHAR(1)
);

-- The new bills, in the order typed, amounts in the company currency.
CREATE TABLE IF NOT EXISTS riba (
    IdRiga      INTEGER PRIMARY KEY,
    Scadenza    DATE NOT NULL,
    Rata        DOUBLE,
    Note        VARCHAR(50)
);

-- The parameter row of a financing of customer documents.
CREATE TABLE IF NOT EXISTS Accolli (
    IdRiga       INTEGER PRIMARY KEY,
    Selezione    DOUBLE,
    Coefficente  DOUBLE,
    Pagamenti    SMALLINT,
    Data         DATE,
    Provvigione  DOUBLE
);
