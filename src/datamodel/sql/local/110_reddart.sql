-- The profitability of one article (local store): the rows of the last computation, two years,
-- emptied by every computation. Tipo "Q" is the stock account in quantities, "V" in values,
-- "R" the sales of one stock causale (RimIniz its quantity, Vendite its value).
CREATE TABLE IF NOT EXISTS ReddArt (
    Anno        SMALLINT NOT NULL,
    Tipo        VARCHAR(1) NOT NULL,
    Causale     VARCHAR(25) NOT NULL DEFAULT '',
    RimIniz     DOUBLE DEFAULT 0,
    Acquisti    DOUBLE,
    Vendite     DOUBLE DEFAULT 0,
    Altro       DOUBLE,
    Costo       DOUBLE,
    RimFinal    DOUBLE,
    PRIMARY KEY (Anno, Tipo, Causale)
);
