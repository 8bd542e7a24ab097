-- Templates of the staff module's working tables (local store). The forms never work on a
-- template itself: each makes an empty copy of its structure under a name of its own and holds
-- it for as long as it is open, so that an attendance sheet, a job-site report and a statement
-- never share rows.

-- Attendance spans: one row per worker and span, in the order of insertion (Riga). Serie is the
-- key of the PRESENZE row it was read from (0 or empty for a row not yet written).
CREATE TABLE IF NOT EXISTS PresMov (
    Riga                         INTEGER PRIMARY KEY AUTOINCREMENT,
    Cod_Cli                      INTEGER,
    Cod_Tar                      VARCHAR(3),
    Inizio                       VARCHAR(5),
    Fine                         VARCHAR(5),
    Note                         VARCHAR(30),
    Rif_Op                       VARCHAR(5),
    Nominativo                   VARCHAR(30),
    Serie                        INTEGER,
    Importo                      DOUBLE,
    Divisa                       VARCHAR(4),
    Cod_Rep                      SMALLINT,
    Memo                         TEXT,
    Attivita                     BOOLEAN,
    Visualizza                   BOOLEAN,
    Minuti                       DOUBLE,
    Data                         DATE
);

-- The monthly grid: one row per worker, the rate code of each day's first counted span and
-- whether some counted span of that day has a memo.
CREATE TABLE IF NOT EXISTS Mensile (
    Riga                         INTEGER PRIMARY KEY AUTOINCREMENT,
    COD_CLI                      INTEGER,
    G_1 VARCHAR(3), G_2 VARCHAR(3), G_3 VARCHAR(3), G_4 VARCHAR(3), G_5 VARCHAR(3),
    G_6 VARCHAR(3), G_7 VARCHAR(3), G_8 VARCHAR(3), G_9 VARCHAR(3), G_10 VARCHAR(3),
    G_11 VARCHAR(3), G_12 VARCHAR(3), G_13 VARCHAR(3), G_14 VARCHAR(3), G_15 VARCHAR(3),
    G_16 VARCHAR(3), G_17 VARCHAR(3), G_18 VARCHAR(3), G_19 VARCHAR(3), G_20 VARCHAR(3),
    G_21 VARCHAR(3), G_22 VARCHAR(3), G_23 VARCHAR(3), G_24 VARCHAR(3), G_25 VARCHAR(3),
    G_26 VARCHAR(3), G_27 VARCHAR(3), G_28 VARCHAR(3), G_29 VARCHAR(3), G_30 VARCHAR(3),
    G_31 VARCHAR(3),
    M_1 BOOLEAN, M_2 BOOLEAN, M_3 BOOLEAN, M_4 BOOLEAN, M_5 BOOLEAN, M_6 BOOLEAN, M_7 BOOLEAN,
    M_8 BOOLEAN, M_9 BOOLEAN, M_10 BOOLEAN, M_11 BOOLEAN, M_12 BOOLEAN, M_13 BOOLEAN,
    M_14 BOOLEAN, M_15 BOOLEAN, M_16 BOOLEAN, M_17 BOOLEAN, M_18 BOOLEAN, M_19 BOOLEAN,
    M_20 BOOLEAN, M_21 BOOLEAN, M_22 BOOLEAN, M_23 BOOLEAN, M_24 BOOLEAN, M_25 BOOLEAN,
    M_26 BOOLEAN, M_27 BOOLEAN, M_28 BOOLEAN, M_29 BOOLEAN, M_30 BOOLEAN, M_31 BOOLEAN
);

-- The weekly activity grid: one row per worker, start time and department, with the job code
-- and notes of Monday (1) to Saturday (6); printed in Cod_Cli, Ora, Rep order.
CREATE TABLE IF NOT EXISTS Settimana (
    Riga                         INTEGER PRIMARY KEY AUTOINCREMENT,
    Rep                          SMALLINT,
    Cod_Cli                      INTEGER,
    Ora                          VARCHAR(5),
    Lav1 VARCHAR(5), Lav2 VARCHAR(5), Lav3 VARCHAR(5), Lav4 VARCHAR(5), Lav5 VARCHAR(5),
    Lav6 VARCHAR(5),
    Note1 VARCHAR(30), Note2 VARCHAR(30), Note3 VARCHAR(30), Note4 VARCHAR(30),
    Note5 VARCHAR(30), Note6 VARCHAR(30)
);
CREATE INDEX IF NOT EXISTS Settimana_Chiave ON Settimana (Cod_Cli, Ora, Rep);
