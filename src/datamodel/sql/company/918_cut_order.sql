/*
 * Cutting a line out of an order or commitment.
 */

SET TERM ^ ;

/*
 * TAGLIAORDINE (MAG, PROT) RETURNS (REC)
 * Deletes the stock line MAG (MAGAZZINO.Seriemag) and its logistic details
 * (DETTAGLI) from the document PROT (FATTURE.Serieprima), and returns in REC
 * the number of lines the document still has. A line of another document is
 * left alone. Runs in the caller's transaction.
 */
CREATE PROCEDURE TAGLIAORDINE (MAG INTEGER, PROT INTEGER)
RETURNS (REC INTEGER)
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM MAGAZZINO WHERE seriemag = :MAG AND serieprima = :PROT)) THEN
    DELETE FROM DETTAGLI WHERE seriemag = :MAG;
  DELETE FROM MAGAZZINO WHERE seriemag = :MAG AND serieprima = :PROT;
  SELECT COUNT(*) FROM MAGAZZINO WHERE serieprima = :PROT INTO :REC;
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
