-- Work tables of the till-item collection and of the balance sheet (local store).

-- The one row of a collection: the amount and its split over the means of payment.
CREATE TABLE IF NOT EXISTS Incassi (
    IdRiga         INTEGER PRIMARY KEY,
    Totale         DOUBLE,
    Contanti       DOUBLE,
    Assegni        DOUBLE,
    Bancomat       DOUBLE,
    CarteCredito   DOUBLE,
    Finanziamenti  DOUBLE,
    UtilizzoBuoni  DOUBLE,
    Data           DATE
);

-- The balance sheet as printed: per section, one row per line, the two columns filled
-- downwards independently.
CREATE TABLE IF NOT EXISTS Bilancio (
    Settore     SMALLINT NOT NULL,
    Rigo        SMALLINT NOT NULL,
    Attivita    VARCHAR(30),
    TotaleA     DOUBLE,
    SubTotaleA  DOUBLE,
    Passivita   VARCHAR(30),
    TotaleP     DOUBLE,
    SubTotaleP  DOUBLE,
    PRIMARY KEY (Settore, Rigo)
);
