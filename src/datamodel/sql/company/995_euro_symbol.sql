-- The euro's symbol: companies made before the starting set wrote "€" still show the "E" it
-- wrote in its place. A symbol the user chose is left as it is.
UPDATE DIVISE SET SIMBOLO = '€' WHERE UPPER(div) = 'EUR' AND SIMBOLO = 'E';

COMMIT;
