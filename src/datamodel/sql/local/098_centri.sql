-- Work table of the income statement (local store): the journal totals of
-- the economic accounts in a period, one row per group, sub-account and
-- currency. Emptied and filled each time the report is made.

CREATE TABLE IF NOT EXISTS CENTRI (
    Cod_Mas                      INTEGER,
    Cod_Sub                      INTEGER,
    Divisa                       VARCHAR(4),
    Dare                         DOUBLE,
    Avere                        DOUBLE
);
