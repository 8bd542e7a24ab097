-- Company list of the workstation: one row per company database it can
-- connect to, with the names of the aliases of its four connections.
-- Attivo marks the company in use (one row after a connection), Predefinito
-- the company chosen at start-up. The shown description (the name followed
-- by "   (Predefinito)" on the default row) is computed, not stored.

CREATE TABLE IF NOT EXISTS "Database" (
    Alias                        INTEGER PRIMARY KEY AUTOINCREMENT,
    "Database"                   VARCHAR(30),
    Varnetica                    VARCHAR(20),
    System                       VARCHAR(20),
    Supporto                     VARCHAR(20),
    Local                        VARCHAR(20),
    Attivo                       BOOLEAN,
    Predefinito                  BOOLEAN
);
