-- A receipt is the document of the walk-in customer: it may be registered without a subject, so
-- the starting set's receipt model does not ask for a VAT number or tax code.

UPDATE MODELLI SET CONTROLLOIVA = 'N' WHERE CODICE = 'RIC';
