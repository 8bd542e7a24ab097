-- Copies of the CMR consignment note: the print manager prints the note once
-- per row, in Page order, with whom the copy is for in the three languages of
-- the note's captions. The three standard copies are there from the start;
-- a workstation may add its own (a fifth row prints as the internal copy).
CREATE TABLE IF NOT EXISTS cmr (
    Page                         INTEGER PRIMARY KEY,
    Italiano                     VARCHAR(40),
    Francese                     VARCHAR(40),
    Tedesco                      VARCHAR(40)
);

INSERT OR IGNORE INTO cmr (Page, Italiano, Francese, Tedesco) VALUES
    (1, 'il mittente', 'l''expéditeur', 'den Absender'),
    (2, 'il destinatario', 'le destinataire', 'den Empfänger'),
    (3, 'il vettore', 'le transporteur', 'den Frachtführer');
