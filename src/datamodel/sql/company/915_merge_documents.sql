/*
 * Merging registered documents.
 */

SET TERM ^ ;

/*
 * UNISCI (OLD, NEO)
 * Moves the stock lines (MAGAZZINO) and the logistic details (DETTAGLI) of
 * the document whose SERIEPRIMA is OLD to the document NEO. The caller then
 * deletes OLD's registration (ELIMINAPROTOCOLLO and its REGISTRO row) in the
 * same transaction. Runs in the caller's transaction and returns nothing.
 */
CREATE PROCEDURE UNISCI (OLD INTEGER, NEO INTEGER)
AS
BEGIN
  UPDATE DETTAGLI SET serieprima = :NEO WHERE serieprima = :OLD;
  UPDATE MAGAZZINO SET serieprima = :NEO WHERE serieprima = :OLD;
END^

SET TERM ; ^

COMMIT;
