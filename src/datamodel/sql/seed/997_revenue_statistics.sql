-- A new company's statistics reach their windows from the ledger: the revenue group opens the
-- sales statistics (by weekday and month) and the customers' group the invoicing statistics (by
-- document kind), which are what those groups' accounts hold. Companies made before keep their
-- own choice.

UPDATE MASTRI SET Statistiche = 'Venduto' WHERE ID_MAS = '40';
UPDATE MASTRI SET Statistiche = 'Fatturato' WHERE ID_MAS = '01';
