/*
 * ELIMINAREGISTRO (PROT)
 * As before, and the tax lines, logistic details and stock lines that hang
 * on a journal line of the registration without a document header (FATTURE)
 * go too: a stock movement or a till closing deleted by the year-end purge
 * would otherwise leave its stock lines behind, pointing at no registration.
 * The rows are reached journal line by journal line so that each delete uses
 * an index.
 */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE ELIMINAREGISTRO (PROT INTEGER)
AS
DECLARE VARIABLE S INTEGER;
BEGIN
  FOR SELECT serieprima FROM PRIMANOTA WHERE Protocollo = :PROT
      UNION
      SELECT serieprima FROM FATTURE WHERE Protocollo = :PROT
      INTO :S
  DO
  BEGIN
    DELETE FROM ERARIO WHERE serieprima = :S;
    DELETE FROM DETTAGLI WHERE serieprima = :S;
    DELETE FROM MAGAZZINO WHERE serieprima = :S;
  END
  DELETE FROM SCADENZE WHERE protocollo = :PROT;
  DELETE FROM PROVVIGIONI WHERE Protocollo = :PROT;
  DELETE FROM FATTURE WHERE Protocollo = :PROT;
  DELETE FROM PRIMANOTA WHERE Protocollo = :PROT;
  DELETE FROM REGISTRO WHERE protocollo = :PROT;
END^

SET TERM ; ^

COMMIT;
