-- Log of the article changes received from the group (local store): one
-- row per article code changed by the last reading run, which empties the
-- table first. Rows are found by Cod_Art and Cod_Alt, but a new article
-- always appends a row, so the pair is not unique.
-- Old prices are in the company currency, as they stood before the change.

CREATE TABLE IF NOT EXISTS Variazioni (
    Cod_Art                      INTEGER,
    Cod_Alt                      INTEGER,
    Id_For                       VARCHAR(20),
    Descrizione                  VARCHAR(40),
    Reparto                      INTEGER,
    OAcquisto                    DOUBLE,
    NAcquisto                    DOUBLE,
    OVendita                     DOUBLE,
    NVendita                     DOUBLE,
    IVendita                     DOUBLE,
    Flag                         VARCHAR(10),
    Divisa                       VARCHAR(4)
);

CREATE INDEX IF NOT EXISTS Variazioni_Codice ON Variazioni (Cod_Art, Cod_Alt);
