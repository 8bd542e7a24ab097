-- Templates of the journal window's work tables (local store). Each window
-- copies them into tables of its own named "Reg", "Pri", "Fat", "Pro",
-- "Sca" followed by a number of the counter "distinta", and drops those
-- copies when it closes; the templates themselves stay empty and are never
-- dropped. Amounts are floating point, as in the server columns.

-- The registration header, one row.
CREATE TABLE IF NOT EXISTS ConReg (
    Protocollo    INTEGER NOT NULL PRIMARY KEY,
    Divisa        VARCHAR(4),
    TipoReg       VARCHAR(10),
    Generale      INTEGER,
    DataReg       DATE,
    DataRif       DATE,
    DataTx        DATE,
    Num_Mag       INTEGER
);

-- The journal lines.
CREATE TABLE IF NOT EXISTS ConPri (
    Serieprima    INTEGER NOT NULL PRIMARY KEY,
    Protocollo    INTEGER,
    Descrizione   VARCHAR(40),
    Importo       DOUBLE,
    Dare          DOUBLE,
    Avere         DOUBLE,
    COD_MAS       INTEGER,
    COD_SUB       INTEGER,
    SEGNO         VARCHAR(1),
    Visualizza    SMALLINT
);

-- The document data of the lines.
CREATE TABLE IF NOT EXISTS ConFat (
    Protocollo                INTEGER NOT NULL,
    SeriePrima                INTEGER NOT NULL,
    NumDoc                    INTEGER,
    NumReg                    INTEGER,
    MeseReg                   INTEGER,
    Colli                     INTEGER,
    TipoDoc                   VARCHAR(20),
    Documento                 VARCHAR(4),
    Imponibile                DOUBLE,
    Imposta                   DOUBLE,
    BaseProvv                 DOUBLE,
    Esenti                    DOUBLE,
    Contrassegno              DOUBLE,
    Vettore                   INTEGER,
    MastroIvaDestinazione     INTEGER,
    SottocontoIvaDestinazione INTEGER,
    PRESTAZIONE               VARCHAR(1),
    IVASOSPESA                VARCHAR(1),
    PagamentoContrassegno     VARCHAR(1),
    Scheda                    VARCHAR(1),
    Tracciabilita             VARCHAR(1),
    LETTERAVETTURA            VARCHAR(15),
    RiferimentoFattura        INTEGER,
    DataDoc                   DATE,
    DataRit                   DATE,
    DataCons                  DATE,
    Visualizza                SMALLINT,
    PRIMARY KEY (Protocollo, SeriePrima)
);

-- The agent commissions of the lines.
CREATE TABLE IF NOT EXISTS ConPro (
    Serieprovv    INTEGER NOT NULL PRIMARY KEY,
    Protocollo    INTEGER,
    Serieprima    INTEGER,
    Cod_Sub       INTEGER,
    Base_Provv    DOUBLE,
    Perc_Provv    DOUBLE,
    Provvig       DOUBLE,
    Extra         DOUBLE,
    Visualizza    SMALLINT
);

-- The due dates of the lines, and the settlement rows of a payment
-- (Rifscad names the due date settled).
CREATE TABLE IF NOT EXISTS ConSca (
    SERIESCAD     INTEGER NOT NULL PRIMARY KEY,
    Protocollo    INTEGER,
    Serieprima    INTEGER,
    Rata          DOUBLE,
    Importo       DOUBLE,
    Appunto       VARCHAR(15),
    Conto         INTEGER,
    Rifprima      INTEGER,
    Rifscad       INTEGER,
    Note          VARCHAR(50),
    POSTIT        TEXT,
    Scadenza      DATE,
    Visualizza    SMALLINT
);
