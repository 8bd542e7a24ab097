-- Accounts whose ledger balance and due-date balance disagree (local store):
-- the misalignment check empties and fills it on each run, its report prints
-- it in the order the rows were written (rowid).

CREATE TABLE IF NOT EXISTS Carico (
    COD_ART                      INTEGER,
    COD_ALT                      INTEGER,
    PREZZOIE                     DOUBLE,
    PREZZOIC                     DOUBLE,
    FONTE                        VARCHAR(15)
);
