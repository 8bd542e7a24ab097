-- What a new company starts with: the Italian basics a day-one user needs before the first
-- invoice. Applied once, only to a company database the program has just created; the user
-- changes all of it in the usual editors. Keys given by the database (ledgers, sub-accounts,
-- VAT codes, payment terms) are found again by their codes, never written explicitly, so that
-- the generators stay ahead of the rows.

-- The euro, two decimals.
INSERT INTO DIVISE (div, Descrizione, SIMBOLO, cambio, DECIMALI) VALUES ('EUR', 'Euro', '€', 1, 2);

-- VAT: the rates in force and the common exemptions, with their nature in the description.
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('22', 'Iva 22%', 22, '22', 'N', 'N', 'S', 'Aliquota ordinaria');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('10', 'Iva 10%', 10, '10', 'N', 'N', 'S', 'Aliquota ridotta');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('5', 'Iva 5%', 5, '5', 'N', 'N', 'S', 'Aliquota ridotta');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('4', 'Iva 4%', 4, '4', 'N', 'N', 'S', 'Aliquota minima');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('E1', 'Escl. art.15 N1', 0, 'N1', 'N', 'N', 'S', 'Natura N1: escluse ex art. 15 DPR 633/72');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('E2', 'Non sogg. N2.2', 0, 'N2.2', 'N', 'N', 'S', 'Natura N2.2: non soggette, altri casi');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('E3', 'Non imp. art.8 N3.1', 0, 'N3.1', 'N', 'N', 'S',
            'Natura N3.1: non imponibili, esportazioni art. 8 DPR 633/72');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('E4', 'Esente art.10 N4', 0, 'N4', 'N', 'N', 'S', 'Natura N4: esenti art. 10 DPR 633/72');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('E5', 'Regime margine N5', 0, 'N5', 'N', 'N', 'S', 'Natura N5: regime del margine');
INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva, CONTABILE, omaggio, FLAGOMAGGIO, riepilogo, COMMENTO)
    VALUES ('E6', 'Rev. charge N6.9', 0, 'N6.9', 'N', 'N', 'S', 'Natura N6.9: inversione contabile, altri casi');

-- One department, at the ordinary rate: every article needs one.
INSERT INTO REPARTI (id_rep, des_rep, cod_iva, CESPITI, ESCLUDI, SPESE)
    SELECT '1', 'Generico', cod_iva, 'N', 'N', 'N' FROM IVA WHERE ID_IVA = '22';

-- The chart of accounts the standard postings of the document models need.
INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte, Tipo, Statistiche) VALUES ('01', 'Clienti', 'Clienti', 'Patrimoniale', 'Nessuna');
INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte, Tipo, Statistiche) VALUES ('02', 'Fornitori', 'Fornitori', 'Patrimoniale', 'Nessuna');
INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte, Tipo, Statistiche) VALUES ('03', 'Agenti', 'Agenti', 'Patrimoniale', 'Nessuna');
INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte, Tipo, Statistiche) VALUES ('10', 'Disponibilità liquide', 'Sottoconti', 'Patrimoniale', 'Nessuna');
INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte, Tipo, Statistiche) VALUES ('20', 'Erario c/Iva', 'Sottoconti', 'Patrimoniale', 'Nessuna');
INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte, Tipo, Statistiche) VALUES ('40', 'Ricavi', 'Sottoconti', 'Economico', 'Fatturato');
INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte, Tipo, Statistiche) VALUES ('50', 'Costi', 'Sottoconti', 'Economico', 'Nessuna');

INSERT INTO SOTTOCONTI (cod_mas, ID_SUB, SOTTOCONTO, Dare, Avere, Divisa)
    SELECT Cod_Mas, '1001', 'Cassa', 0, 0, 'EUR' FROM MASTRI WHERE ID_MAS = '10';
INSERT INTO SOTTOCONTI (cod_mas, ID_SUB, SOTTOCONTO, Dare, Avere, Divisa)
    SELECT Cod_Mas, '1002', 'Banca c/c', 0, 0, 'EUR' FROM MASTRI WHERE ID_MAS = '10';
INSERT INTO SOTTOCONTI (cod_mas, ID_SUB, SOTTOCONTO, Dare, Avere, Divisa)
    SELECT Cod_Mas, '2001', 'Iva c/vendite', 0, 0, 'EUR' FROM MASTRI WHERE ID_MAS = '20';
INSERT INTO SOTTOCONTI (cod_mas, ID_SUB, SOTTOCONTO, Dare, Avere, Divisa)
    SELECT Cod_Mas, '2002', 'Iva c/acquisti', 0, 0, 'EUR' FROM MASTRI WHERE ID_MAS = '20';
INSERT INTO SOTTOCONTI (cod_mas, ID_SUB, SOTTOCONTO, Dare, Avere, Divisa)
    SELECT Cod_Mas, '4001', 'Merci c/vendite', 0, 0, 'EUR' FROM MASTRI WHERE ID_MAS = '40';
INSERT INTO SOTTOCONTI (cod_mas, ID_SUB, SOTTOCONTO, Dare, Avere, Divisa)
    SELECT Cod_Mas, '5001', 'Merci c/acquisti', 0, 0, 'EUR' FROM MASTRI WHERE ID_MAS = '50';

-- Stock causali: sales and purchases, returns both ways, the inventory's load and unload.
INSERT INTO CODMAG (id_mag, DES_MAG, Tipo_Mov, Ark_Rif, causale, Aggiorna, AGGIORNA2, statistiche, VISUALIZZA, moltiplicatore)
    VALUES ('VEN', 'Vendita', 'Scarico', 'Clienti', 'Vendita', 'N', 'N', 'S', 'N', -1);
INSERT INTO CODMAG (id_mag, DES_MAG, Tipo_Mov, Ark_Rif, causale, Aggiorna, AGGIORNA2, statistiche, VISUALIZZA, moltiplicatore)
    VALUES ('RCL', 'Reso da cliente', 'Carico', 'Clienti', 'Altro', 'N', 'N', 'S', 'N', 1);
INSERT INTO CODMAG (id_mag, DES_MAG, Tipo_Mov, Ark_Rif, causale, Aggiorna, AGGIORNA2, statistiche, VISUALIZZA, moltiplicatore)
    VALUES ('ACQ', 'Acquisto', 'Carico', 'Fornitori', 'Acquisto', 'S', 'N', 'S', 'S', 1);
INSERT INTO CODMAG (id_mag, DES_MAG, Tipo_Mov, Ark_Rif, causale, Aggiorna, AGGIORNA2, statistiche, VISUALIZZA, moltiplicatore)
    VALUES ('RFO', 'Reso a fornitore', 'Scarico', 'Fornitori', 'Altro', 'N', 'N', 'S', 'N', -1);
INSERT INTO CODMAG (id_mag, DES_MAG, Tipo_Mov, Ark_Rif, causale, Aggiorna, AGGIORNA2, statistiche, VISUALIZZA, moltiplicatore)
    VALUES ('INC', 'Inventario carico', 'Carico', 'Fornitori', 'Altro', 'N', 'N', 'N', 'N', 1);
INSERT INTO CODMAG (id_mag, DES_MAG, Tipo_Mov, Ark_Rif, causale, Aggiorna, AGGIORNA2, statistiche, VISUALIZZA, moltiplicatore)
    VALUES ('INS', 'Inventario scarico', 'Scarico', 'Clienti', 'Altro', 'N', 'N', 'N', 'N', -1);

INSERT INTO PAGAMENTI (Pagamento, Immediato, Fine_Mese, Contrassegno, Scad1, Perc1, Scad2, Perc2, Scad3, Perc3, Scad4, Perc4, Sconto)
    VALUES ('Rimessa diretta', 'S', 'N', 'N', 0, 100, 0, 0, 0, 0, 0, 0, 0);

-- The own shop and store: not an administrative head office, which could not move stock.
INSERT INTO DEPOSITI (num_mag, Magazzino, Ubicazione, AMMINISTRATIVO, RESI) VALUES (1, 'Sede', 'Sede', 'N', 'N');

-- Numbering keys, each series starting from the first number.
INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Fatture', 0, 0, 0, 0, 0, 0);
INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Ddt', 0, 0, 0, 0, 0, 0);
INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Ricevute', 0, 0, 0, 0, 0, 0);
INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Preventivi', 0, 0, 0, 0, 0, 0);
INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Ordini Clienti', 0, 0, 0, 0, 0, 0);
INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Ordini Fornitori', 0, 0, 0, 0, 0, 0);


-- The models of the documents a trading firm issues and receives, with their causale,
-- numbering and standard postings.

INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('FT', 'Fattura', 'Fattura', 'VEN', 'Fatture', 'A', 'Standard', 'S', 'N', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '4001'), (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '2001'), 'S', 'S', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('FTA', 'Fattura accompagnatoria', 'Fattura', 'VEN', 'Fatture', 'A', 'Standard', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '4001'), (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '2001'), 'S', 'S', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('DDT', 'Documento di trasporto', 'Documento Trasporto', 'VEN', 'Ddt', 'A', 'Standard', 'S', 'S', 'N', 'N', 'N', 'S', 'S', 'N', 'S', 'N', 'S', 0, 0, 'S', 'S', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('NC', 'Nota di credito', 'Nota di Credito', 'RCL', 'Fatture', 'A', 'Standard', 'S', 'N', 'S', 'S', 'N', 'N', 'S', 'S', 'S', 'S', 'S', (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '4001'), (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '2001'), 'S', 'S', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('RIC', 'Ricevuta', 'Scontrino', 'VEN', 'Ricevute', 'A', 'Ricevuta', 'S', 'N', 'S', 'S', 'N', 'N', 'S', 'S', 'S', 'S', 'S', (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '4001'), (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '2001'), 'S', 'S', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('PRE', 'Preventivo', 'Preventivo', 'VEN', 'Preventivi', 'A', 'Standard', 'S', 'N', 'S', 'N', 'N', 'N', 'S', 'S', 'N', 'N', 'S', 0, 0, 'S', 'S', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('OC', 'Ordine cliente', 'Impegnativo', 'VEN', 'Ordini Clienti', 'A', 'Ordine', 'S', 'N', 'S', 'N', 'N', 'N', 'S', 'S', 'N', 'N', 'S', 0, 0, 'S', 'S', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('OF', 'Ordine fornitore', 'Ordine', 'ACQ', 'Ordini Fornitori', 'A', 'Ordine', 'S', 'N', 'S', 'N', 'N', 'N', 'S', 'S', 'N', 'N', 'S', 0, 0, 'S', 'N', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('FAC', 'Fattura acquisto', 'Fattura', 'ACQ', NULL, NULL, 'Standard', 'S', 'N', 'S', 'S', 'N', 'S', 'S', 'S', 'S', 'S', 'N', (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '5001'), (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '2002'), 'S', 'N', 'N');
INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('DDTA', 'Ddt fornitore', 'Documento Trasporto', 'ACQ', NULL, NULL, 'Standard', 'S', 'N', 'N', 'N', 'N', 'S', 'S', 'N', 'S', 'N', 'N', 0, 0, 'S', 'N', 'N');

-- The documents handed to the customer are printed as soon as they are registered.
UPDATE MODELLI SET STAMPADOC = 'S' WHERE CODICE IN ('FT', 'FTA', 'DDT', 'NC', 'RIC');

-- The settings record: the euro as company currency with two decimals, the own deposit, the
-- default payment terms and payment accounts, the inventory causali and the models the
-- settings name.
INSERT INTO PUNTATORI (PROTOCOLLO, SERIEPRIMA, SERIEPROVV, SERIEMAG, SERIESCAD, ARTICOLI, ALTERNATIVI, COD_SCHEMA,
                       NUMEROORDINE, CATALOGO, Divisa, Decimali, DecimaliPrezzo, MagRif, PAGAMENTO, Conto_Disp,
                       Conto_Default, Sotto_Disp, CAUSALEINV, CAUSALEINV2, ModelloOrd, ModelloImp, MODELLOPREVENTIVO)
    VALUES (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'EUR', 2, 2, 1,
            (SELECT Cod_Pag FROM PAGAMENTI WHERE Pagamento = 'Rimessa diretta'),
            (SELECT Cod_Mas FROM MASTRI WHERE ID_MAS = '10'), (SELECT Cod_Mas FROM MASTRI WHERE ID_MAS = '10'),
            (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '1001'), 'INC', 'INS', 'OF', 'OC', 'PRE');

COMMIT;
