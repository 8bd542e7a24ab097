-- The purchase requirement of the last computation: one row per article, kept with the
-- buyer's marks (Lavorato, Fornitore) until the next computation empties it.
CREATE TABLE IF NOT EXISTS Fabbisogno (
    Codice                       INTEGER PRIMARY KEY,
    Id_Art                       VARCHAR(20),
    Descrizione                  VARCHAR(40),
    Richiesta                    DOUBLE,
    Giacenza                     DOUBLE,
    Ordinato                     DOUBLE,
    Fabbisogno                   DOUBLE,
    Lavorato                     BOOLEAN,
    Ritardo                      DOUBLE,
    Scorta                       DOUBLE,
    Fornitore                    INTEGER
);
-- A title click orders the list only by a column that leads an index.
CREATE INDEX IF NOT EXISTS Fabbisogno_IdArt ON Fabbisogno (Id_Art);
CREATE INDEX IF NOT EXISTS Fabbisogno_Descrizione ON Fabbisogno (Descrizione);
CREATE INDEX IF NOT EXISTS Fabbisogno_Richiesta ON Fabbisogno (Richiesta);
CREATE INDEX IF NOT EXISTS Fabbisogno_Giacenza ON Fabbisogno (Giacenza);
CREATE INDEX IF NOT EXISTS Fabbisogno_Ordinato ON Fabbisogno (Ordinato);
CREATE INDEX IF NOT EXISTS Fabbisogno_Fabbisogno ON Fabbisogno (Fabbisogno);
CREATE INDEX IF NOT EXISTS Fabbisogno_Ritardo ON Fabbisogno (Ritardo);
CREATE INDEX IF NOT EXISTS Fabbisogno_Scorta ON Fabbisogno (Scorta);

-- The cart and the scratch lists that share it: the columns a title click may order by
-- (the cart's grid, the negative-stock scan) and the article key that the stock value and
-- the deliveries look rows up by.
CREATE INDEX IF NOT EXISTS Carrello_IdArt ON Carrello (Id_Art);
CREATE INDEX IF NOT EXISTS Carrello_Descriz ON Carrello (Descriz);
CREATE INDEX IF NOT EXISTS Carrello_Quantita ON Carrello (Quantita);
CREATE INDEX IF NOT EXISTS Carrello_Consegnato ON Carrello (Consegnato);
CREATE INDEX IF NOT EXISTS Carrello_IdFor ON Carrello (Id_For);
CREATE INDEX IF NOT EXISTS Carrello_NumDoc ON Carrello (NumDoc);
CREATE INDEX IF NOT EXISTS Carrello_DataDoc ON Carrello (DataDoc);
CREATE INDEX IF NOT EXISTS Carrello_CodiceArticolo ON Carrello (CodiceArticolo);
CREATE INDEX IF NOT EXISTS Carrello_SerieMag ON Carrello (SerieMag);
