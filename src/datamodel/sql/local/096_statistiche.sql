-- The last sales statistics of an account (local store): one row per weekday
-- ("1" Monday .. "7" Sunday) and per month ("01" .. "12"), rewritten each time
-- the statistics window opens, never appended to.

CREATE TABLE IF NOT EXISTS SGiorno (
    Item                         VARCHAR(2) NOT NULL PRIMARY KEY,
    Venduto                      DOUBLE,
    Aperture                     DOUBLE,
    Media                        DOUBLE
);

CREATE TABLE IF NOT EXISTS SMese (
    Item                         VARCHAR(2) NOT NULL PRIMARY KEY,
    Venduto                      DOUBLE,
    Aperture                     DOUBLE,
    Media                        DOUBLE
);

INSERT OR IGNORE INTO SGiorno (Item, Venduto, Aperture, Media) VALUES
    ('1', 0, 0, 0), ('2', 0, 0, 0), ('3', 0, 0, 0), ('4', 0, 0, 0), ('5', 0, 0, 0), ('6', 0, 0, 0),
    ('7', 0, 0, 0);

INSERT OR IGNORE INTO SMese (Item, Venduto, Aperture, Media) VALUES
    ('01', 0, 0, 0), ('02', 0, 0, 0), ('03', 0, 0, 0), ('04', 0, 0, 0), ('05', 0, 0, 0), ('06', 0, 0, 0),
    ('07', 0, 0, 0), ('08', 0, 0, 0), ('09', 0, 0, 0), ('10', 0, 0, 0), ('11', 0, 0, 0), ('12', 0, 0, 0);
