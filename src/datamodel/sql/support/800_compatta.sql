/*
 * Clean-up of the supplier catalogue.
 */

SET TERM ^ ;

/*
 * COMPATTA (LIMITE, IDVENDOR)
 * Deletes the obsolete products of one supplier: the PRODOTTI rows of the
 * supplier identifier IDVENDOR (FORNITORI.Id_Cli, as the imports write it)
 * whose last change Ult_Var is on a day before LIMITE, the date of the
 * supplier's latest price list (FORNITORI.Ult_List): rows that the latest
 * list did not renew (times of day are ignored, so rows written on the day
 * of the list stay). Their EAN codes (EANCODE rows of the same Codice and
 * IdVendor) go with them. The purchase-price history (VARIAZIONI) is kept.
 * Rows without Ult_Var, and rows of other suppliers, are never deleted; an
 * empty identifier or date deletes nothing.
 */
CREATE PROCEDURE COMPATTA (LIMITE TIMESTAMP, IDVENDOR VARCHAR(20))
AS
DECLARE VARIABLE CODICE VARCHAR(20);
BEGIN
  IF (LIMITE IS NULL OR COALESCE(TRIM(IDVENDOR), '') = '') THEN
    EXIT;
  FOR SELECT Codice FROM PRODOTTI
      WHERE IdVendor = :IDVENDOR
        AND CAST(Ult_Var AS DATE) < CAST(:LIMITE AS DATE)
      INTO :CODICE
      AS CURSOR OBSOLETO
  DO
  BEGIN
    DELETE FROM EANCODE WHERE IdVendor = :IDVENDOR AND Codice = :CODICE;
    DELETE FROM PRODOTTI WHERE CURRENT OF OBSOLETO;
  END
END^

SET TERM ; ^

COMMIT;
