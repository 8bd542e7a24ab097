-- Orders recalled into the document being registered (local store): the
-- registration empties it before it starts and lists there the articles whose
-- order lines it fulfils.

CREATE TABLE IF NOT EXISTS Ordifor (
    Cod_Art                      INTEGER
);
