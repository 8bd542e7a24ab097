/*
 * Catalogue look-ups of the article form.
 */

SET TERM ^ ;

/*
 * DESCRIZIONESUPPORTO (ART, FORN) RETURNS (DES)
 * The catalogue description of product code ART of the supplier whose
 * identifier (FORNITORI.Id_Cli, the catalogue's IdVendor) is FORN; an empty
 * text when the catalogue does not hold that product.
 */
CREATE PROCEDURE DESCRIZIONESUPPORTO (ART VARCHAR(20), FORN VARCHAR(20))
RETURNS (DES VARCHAR(50))
AS
BEGIN
  DES = '';
  SELECT FIRST 1 COALESCE(Descrizione, '') FROM PRODOTTI
    WHERE Codice = :ART AND IdVendor = :FORN
    INTO :DES;
END^

SET TERM ; ^

COMMIT;
