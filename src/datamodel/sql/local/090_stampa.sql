-- Tables the document printing fills for the report forms that print them
-- (local store). Each is emptied and filled by every print of its kind and
-- keeps its rows until the next one.

-- Package labels: one row per package of a document sent through a carrier.
CREATE TABLE IF NOT EXISTS Colli (
    Collo                        SMALLINT,
    Colli                        SMALLINT,
    Nominativo                   VARCHAR(50),
    Aggiuntiva                   VARCHAR(30),
    Indirizzo                    VARCHAR(50),
    Cap                          VARCHAR(5),
    Citta                        VARCHAR(50),
    Prov                         VARCHAR(2),
    DestinazioneMerce            VARCHAR(40),
    DestinazioneIndirizzo        VARCHAR(40),
    DestinazioneCap              VARCHAR(5),
    DestinazioneCitta            VARCHAR(30),
    DestinazioneProv             VARCHAR(2),
    Documento                    VARCHAR(100),
    Agente                       VARCHAR(50)
);

-- Loading list: one row per visible line of a document, in line order.
CREATE TABLE IF NOT EXISTS Bordero (
    Id_Art                       VARCHAR(20),
    Cod_Art                      INTEGER,
    Descriz                      VARCHAR(40),
    Id_Mis                       VARCHAR(20),
    Ordinato                     DOUBLE,
    Confezione                   DOUBLE,
    Cod_Rep                      INTEGER,
    Id_Imb                       VARCHAR(20),
    Formato                      SMALLINT,
    Descriz2                     VARCHAR(40),
    Posizione                    VARCHAR(20),
    UnitarioIE                   DOUBLE,
    Seriemag                     INTEGER
);

-- The customers printed with their loading lists by the document search.
CREATE TABLE IF NOT EXISTS txcli (
    Cod_Cli                      INTEGER,
    Nominativo                   VARCHAR(50),
    Indirizzo                    VARCHAR(50),
    Citta                        VARCHAR(50)
);
