-- The e-mail outbox as rows, rebuilt at every refresh of the outbox form. Names are kept whole,
-- however long, so that every waiting file can be listed and sent.
CREATE TABLE IF NOT EXISTS Posta (
    Tipo                         TEXT,
    Email                        TEXT,
    Allegato                     TEXT,
    File                         TEXT
);
