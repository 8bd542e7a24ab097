-- What a new company's warehouse needs before its first article: the usual units of measure and
-- packaging codes (a new article takes the first of each), and the document model of the
-- inventory causale the settings name (CAUSALEINV 'INC'), with its numbering key, so that the
-- stock zeroings can number their documents from the first day.

INSERT INTO MISURE (ID_MIS, Des_Mis, Rap_Mis, Rif_Mis) VALUES ('PZ', 'Pezzi', 1, 'PZ');
INSERT INTO MISURE (ID_MIS, Des_Mis, Rap_Mis, Rif_Mis) VALUES ('NR', 'Numero', 1, 'NR');
INSERT INTO MISURE (ID_MIS, Des_Mis, Rap_Mis, Rif_Mis) VALUES ('CF', 'Confezioni', 1, 'CF');
INSERT INTO MISURE (ID_MIS, Des_Mis, Rap_Mis, Rif_Mis) VALUES ('KG', 'Chilogrammi', 1, 'KG');
INSERT INTO MISURE (ID_MIS, Des_Mis, Rap_Mis, Rif_Mis) VALUES ('GR', 'Grammi', 1000, 'KG');
INSERT INTO MISURE (ID_MIS, Des_Mis, Rap_Mis, Rif_Mis) VALUES ('LT', 'Litri', 1, 'LT');
INSERT INTO MISURE (ID_MIS, Des_Mis, Rap_Mis, Rif_Mis) VALUES ('MT', 'Metri', 1, 'MT');
INSERT INTO MISURE (ID_MIS, Des_Mis, Rap_Mis, Rif_Mis) VALUES ('MQ', 'Metri quadrati', 1, 'MQ');

INSERT INTO IMBALLI (Id_Imb, Des_Imb) VALUES ('CF', 'Confezione');
INSERT INTO IMBALLI (Id_Imb, Des_Imb) VALUES ('CT', 'Cartone');
INSERT INTO IMBALLI (Id_Imb, Des_Imb) VALUES ('SF', 'Sfuso');

INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Inventari', 0, 0, 0, 0, 0, 0);

INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, MODULO, INTESTAZIONE, CODA, TOTALI, SCADENZE, RICHIAMADOCUMENTI, RICHIAMAORDINI, STAMPACONTEGGI, STAMPAPREZZI, REGISTRAMAGAZZINO, REGISTRACONTABILI, NUMERAZIONE, IMPONIBILE, IMPOSTA, COLONNASCONTO1, CONTROLLOIVA, RISERVATO)
    VALUES ('INV', 'Inventario', 'Inventario', 'INC', 'Inventari', 'A', 'Standard', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'S', 'N', 'S', 0, 0, 'N', 'N', 'N');

COMMIT;
