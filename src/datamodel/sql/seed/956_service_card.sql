-- What a new company's repair cards need before anything is configured: their own numbering
-- and the model of the document that unloads the fitted parts from stock (a sale movement, no
-- numbering of its own: it carries the card's number). The parts on order go on the customer
-- order model the settings already name.
INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Schede', 0, 0, 0, 0, 0, 0);

INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, SERIE, LISTINO)
    VALUES ('SR', 'Scarico ricambi', 'Scarico', 'VEN', 'A', 1);

UPDATE PUNTATORI SET MODELLORICAMBI = 'SR', PROGRESSIVOSCHEDA = 'Schede';

COMMIT;
