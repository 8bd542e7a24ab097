-- PLU codes of the articles, read by the article selection to list or order
-- articles by their PLU. The tills' own upkeep of the codes fills it.
CREATE TABLE LISTAPLU (
    Cod_Art                      INTEGER NOT NULL,
    Plu                          VARCHAR(20) NOT NULL,
    CONSTRAINT PK_LISTAPLU PRIMARY KEY (Cod_Art, Plu)
);

COMMIT;
