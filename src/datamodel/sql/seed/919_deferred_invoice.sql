-- The invoices of the starting set, as an Italian shop uses them: an immediate invoice ("Fattura",
-- "Fattura accompagnatoria") sells goods that leave with it, so it moves stock and recalls no
-- delivery note; the delivery notes wait for a "Fattura differita", which recalls them and moves
-- no stock, since their own lines already took the goods out. Only a company the program creates
-- gets these; an existing company keeps the models it has.

UPDATE MODELLI SET RICHIAMADOCUMENTI = 'N' WHERE CODICE IN ('FT', 'FTA');
UPDATE MODELLI SET REGISTRADIFFERITA = 'S' WHERE CODICE = 'DDT';

INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO, STAMPADOC)
    VALUES ('FD', 'Fattura differita', 'Fattura', 'VEN', 'Fatture', 'A', 'Standard', 'S', 'N', 'S', 'S', 'S', 'N', 'S', 'S', 'N', 'S', 'S', (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '4001'), (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '2001'), 'S', 'S', 'N', 'S');

COMMIT;
