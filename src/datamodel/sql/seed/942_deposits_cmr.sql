-- Returnable containers and the CMR consignment note on a new company. A deposit is excluded from
-- the VAT base (art. 15) and kept on an account of its own, as the settings' other accounts are
-- given; the CMR numbers come from a counter of their own. Without them the first document with
-- a deposit or on a model with a CMR could not be registered.
INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte, Tipo, Statistiche)
    VALUES ('30', 'Debiti diversi', 'Sottoconti', 'Patrimoniale', 'Nessuna');
INSERT INTO SOTTOCONTI (cod_mas, ID_SUB, SOTTOCONTO, Dare, Avere, Divisa)
    SELECT Cod_Mas, '3001', 'Cauzioni imballaggi', 0, 0, 'EUR' FROM MASTRI WHERE ID_MAS = '30';

INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES ('Cmr', 0, 0, 0, 0, 0, 0);

UPDATE PUNTATORI SET
    ALIQUOTACAUZIONI = (SELECT Cod_Iva FROM IVA WHERE ID_IVA = 'E1'),
    SOTTOCONTOCAUZIONI = (SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = '3001'),
    PROGRESSIVOCMR = 'Cmr';

COMMIT;
