-- Article tables of the company database: the article master, the other
-- codes of each article with their purchase conditions, the device queue of
-- article changes, bills of materials, the RAEE eco-contribution table,
-- special sales conditions, circuit boards and equivalent articles.
-- Amounts, quantities, prices and per cents are floating point.
-- Yes/no columns hold "S" or "N" (null counts as "N").

-- The article master. Cod_Art comes from the counter "articoli", Id_Art is
-- the code the user sees. Other tables refer to an article by Cod_Art.
CREATE TABLE ARTICOLI (
    Cod_Art                      INTEGER NOT NULL,
    Id_Art                       VARCHAR(20),
    Descriz                      VARCHAR(40),
    Descriz2                     VARCHAR(30),
    ALTEZZA                      INTEGER,
    Blindato                     VARCHAR(1),
    Cauzione                     DOUBLE PRECISION,
    Cod_Ecr                      VARCHAR(5),
    Cod_Edi                      VARCHAR(10),
    Cod_Imb                      INTEGER,
    Cod_Mis                      INTEGER,
    Cod_Rep                      INTEGER,
    Confezione                   DOUBLE PRECISION,
    CTSTRATO                     INTEGER,
    DataMan                      TIMESTAMP,
    Dettagli                     VARCHAR(1),
    Distinta                     VARCHAR(2),
    Elabora                      VARCHAR(1),
    Estesa                       VARCHAR(1),
    FlagCauzione                 VARCHAR(1),
    Formato                      SMALLINT,
    ForzaStampa                  VARCHAR(1),
    Foto                         VARCHAR(100),
    id_sub                       VARCHAR(8),
    Id_Web                       VARCHAR(20),
    Internet                     VARCHAR(1),
    MARCA                        VARCHAR(20),
    MovimentaDettagli            VARCHAR(1),
    Note                         BLOB SUB_TYPE TEXT,
    NRSTRATI                     INTEGER,
    Obsoleto                     VARCHAR(1),
    P_CAMPO                      SMALLINT,
    P_CORRIDOIO                  SMALLINT,
    P_PIANO                      SMALLINT,
    P_SUB                        VARCHAR(1),
    Posizione                    VARCHAR(5),
    PrezzoPos                    DOUBLE PRECISION,
    Promoter                     INTEGER,
    S1_CAMPO                     SMALLINT,
    S1_CORRIDOIO                 SMALLINT,
    S1_PIANO                     SMALLINT,
    S1_SUB                       VARCHAR(1),
    S2_CAMPO                     SMALLINT,
    S2_CORRIDOIO                 SMALLINT,
    S2_PIANO                     SMALLINT,
    S2_SUB                       VARCHAR(1),
    S3_CAMPO                     SMALLINT,
    S3_CORRIDOIO                 SMALLINT,
    S3_PIANO                     SMALLINT,
    S3_SUB                       VARCHAR(1),
    SCIENTIFICA                  VARCHAR(30),
    ScortaMin                    DOUBLE PRECISION,
    Sfido                        DOUBLE PRECISION,
    Spese                        DOUBLE PRECISION,
    SubImballo                   DOUBLE PRECISION,
    TipoLocandina                VARCHAR(20),
    Ult_Tx                       TIMESTAMP,
    Ult_Var                      TIMESTAMP,
    -- stored stock of the main unit (head office), shown instead of the
    -- computed stock of that deposit where the settings ask for it
    Giacenza                     DOUBLE PRECISION,
    CONSTRAINT PK_ARTICOLI PRIMARY KEY (Cod_Art)
);

CREATE INDEX IDX_ARTICOLI_ID_ART ON ARTICOLI (Id_Art);
CREATE INDEX IDX_ARTICOLI_DESCRIZ ON ARTICOLI (Descriz);
CREATE INDEX IDX_ARTICOLI_COD_REP ON ARTICOLI (Cod_Rep);

-- The other codes of an article (supplier codes, EAN, PLU and group codes)
-- with the purchase conditions of each. Cod_Alt comes from the counter
-- "alternativi". Documents, stock lines and labels refer to a code by it.
-- Giacenza1..10 and Inventario1..10 are the stock and the counted
-- inventory of the code in the cost centres 1 to 10.
-- The defaults are those of a new code row.
CREATE TABLE LISTFOR (
    Cod_Alt                      INTEGER NOT NULL,
    Cod_Art                      INTEGER,
    Cod_For                      INTEGER,
    Id_For                       VARCHAR(20),
    TipoCodice                   VARCHAR(20),
    DataVal                      TIMESTAMP,
    Divisa                       VARCHAR(4),
    Eliminato                    VARCHAR(1),
    ETICHETTA                    VARCHAR(1),
    FlagPresente                 VARCHAR(1),
    Giacenza1                    DOUBLE PRECISION,
    Giacenza10                   DOUBLE PRECISION,
    Giacenza2                    DOUBLE PRECISION,
    Giacenza3                    DOUBLE PRECISION,
    Giacenza4                    DOUBLE PRECISION,
    Giacenza5                    DOUBLE PRECISION,
    Giacenza6                    DOUBLE PRECISION,
    Giacenza7                    DOUBLE PRECISION,
    Giacenza8                    DOUBLE PRECISION,
    Giacenza9                    DOUBLE PRECISION,
    Impegnati                    DOUBLE PRECISION,
    InPos                        VARCHAR(1),
    Inventario1                  DOUBLE PRECISION,
    Inventario10                 DOUBLE PRECISION,
    Inventario2                  DOUBLE PRECISION,
    Inventario3                  DOUBLE PRECISION,
    Inventario4                  DOUBLE PRECISION,
    Inventario5                  DOUBLE PRECISION,
    Inventario6                  DOUBLE PRECISION,
    Inventario7                  DOUBLE PRECISION,
    Inventario8                  DOUBLE PRECISION,
    Inventario9                  DOUBLE PRECISION,
    LottoMin                     DOUBLE PRECISION DEFAULT 1,
    Manutenzione                 VARCHAR(10),
    Ordinati                     DOUBLE PRECISION,
    Periferica                   VARCHAR(10),
    Peso                         VARCHAR(1),
    PrezzoIC                     DOUBLE PRECISION DEFAULT 0,
    PrezzoIE                     DOUBLE PRECISION DEFAULT 0,
    PrezzoPos                    DOUBLE PRECISION DEFAULT 0,
    Promozione                   VARCHAR(2),
    QntOmaggio                   DOUBLE PRECISION DEFAULT 0,
    RicMin                       DOUBLE PRECISION,
    Sconto1                      DOUBLE PRECISION DEFAULT 0,
    Sconto2                      DOUBLE PRECISION DEFAULT 0,
    ScontoSoldiIC                DOUBLE PRECISION DEFAULT 0,
    ScontoSoldiIE                DOUBLE PRECISION DEFAULT 0,
    Spese                        DOUBLE PRECISION DEFAULT 0,
    Transfer                     VARCHAR(1),
    UltVar                       TIMESTAMP,
    UNITAPRESA                   DOUBLE PRECISION,
    ValoreInventario             DOUBLE PRECISION,
    CONSTRAINT PK_LISTFOR PRIMARY KEY (Cod_Alt)
);

CREATE INDEX IDX_LISTFOR_COD_ART ON LISTFOR (Cod_Art);
CREATE INDEX IDX_LISTFOR_ID_FOR ON LISTFOR (Id_For);
CREATE INDEX IDX_LISTFOR_COD_FOR ON LISTFOR (Cod_For);

-- Queue of article changes to send to the tills and scales: one row per
-- changed article code, added by the database server, read in Codice order
-- where StatoTx is "N" and marked "S" once sent. Not the purchase-price
-- history of the same name in the supplier catalogue database.
CREATE TABLE VARIAZIONI (
    -- the queue has no natural key: this one lets datasets update it by key
    ID                           INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL,
    Cod_Art                      INTEGER,
    Codice                       VARCHAR(20),
    Tipo                         VARCHAR(3),
    Azione                       VARCHAR(1),
    StatoTx                      VARCHAR(1),
    DATATX                       TIMESTAMP,
    ORATX                        VARCHAR(12),
    CAT                          VARCHAR(8),
    COD_ALT                      INTEGER,
    Descrizione                  VARCHAR(40),
    DIVISA                       VARCHAR(4),
    Iva                          SMALLINT,
    NXM                          INTEGER,
    Prezzo                       DOUBLE PRECISION,
    PROMOZIONE                   VARCHAR(1),
    REPARTO                      SMALLINT,
    Scontrino                    VARCHAR(30),
    Tabella                      SMALLINT,
    UM                           VARCHAR(2),
    CONSTRAINT PK_VARIAZIONI PRIMARY KEY (ID)
);

CREATE INDEX IDX_VARIAZIONI_STATOTX ON VARIAZIONI (StatoTx, Codice);
CREATE INDEX IDX_VARIAZIONI_COD_ART ON VARIAZIONI (Cod_Art);

-- Bills of materials: the components of an article, each with the code row
-- it is taken with (required).
CREATE TABLE DISTINTA (
    Cod_Alt                      INTEGER NOT NULL,
    Cod_Art                      INTEGER NOT NULL,
    Componente                   INTEGER NOT NULL,
    Pezzi                        DOUBLE PRECISION,
    CONSTRAINT PK_DISTINTA PRIMARY KEY (Cod_Art, Componente, Cod_Alt)
);

-- RAEE eco-contribution by category of electrical goods.
CREATE TABLE RAEE (
    CATEGORIA                    VARCHAR(30),
    COD_ECR                      VARCHAR(5) NOT NULL,
    DIVISA                       VARCHAR(4),
    ImportoIC                    DOUBLE PRECISION,
    ImportoIE                    DOUBLE PRECISION,
    CONSTRAINT PK_RAEE PRIMARY KEY (COD_ECR)
);

-- Special sales conditions of a customer or supplier (soggetto "Clienti" or
-- "Fornitori") on the goods of a supplier and of a department. Cod_Cli 0
-- applies to everybody, Cod_Rif 0 to all suppliers, Cod_Rep 0 to all
-- departments, an empty Listino to any price list.
CREATE TABLE ECCEZIONI (
    soggetto                     VARCHAR(20) NOT NULL,
    Cod_Cli                      INTEGER NOT NULL,
    Cod_Rif                      INTEGER DEFAULT 0 NOT NULL,
    Cod_Rep                      INTEGER DEFAULT 0 NOT NULL,
    Listino                      SMALLINT,
    Provv                        DOUBLE PRECISION,
    Sc1                          DOUBLE PRECISION,
    Sc2                          DOUBLE PRECISION,
    Sc3                          DOUBLE PRECISION,
    Sc4                          DOUBLE PRECISION,
    Validita                     TIMESTAMP,
    CONSTRAINT PK_ECCEZIONI PRIMARY KEY (soggetto, Cod_Cli, Cod_Rif, Cod_Rep)
);

-- Circuit boards of an appliance model, used by the service cards.
CREATE TABLE BOARD (
    Cod_Art                      INTEGER NOT NULL,
    Modello                      VARCHAR(12),
    PcBoard                      VARCHAR(15) NOT NULL,
    Posizione                    VARCHAR(15),
    CONSTRAINT PK_BOARD PRIMARY KEY (Cod_Art, PcBoard)
);

-- Equivalent articles: pairs of articles that can replace each other.
CREATE TABLE EQUIVALENTI (
    COD_ART                      INTEGER NOT NULL,
    Cod_Equ                      INTEGER NOT NULL,
    CONSTRAINT PK_EQUIVALENTI PRIMARY KEY (COD_ART, Cod_Equ)
);

COMMIT;
