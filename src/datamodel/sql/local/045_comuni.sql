-- Towns (local store): one row per town with its postal code and province.
-- The customer and supplier forms offer the towns in their drop-down and
-- fill Cap and Prov from the town chosen. Nothing in the program fills it.

CREATE TABLE IF NOT EXISTS COMUNI (
    CITTA                        VARCHAR(50),
    CAP                          VARCHAR(5),
    PROVINCIA                    VARCHAR(2)
);

CREATE INDEX IF NOT EXISTS COMUNI_CITTA ON COMUNI (CITTA);
