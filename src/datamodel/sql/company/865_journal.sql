/*
 * Deleting a registration.
 */

SET TERM ^ ;

/*
 * ELIMINAPROTOCOLLO (PROT)
 * Deletes everything that hangs on the registration whose PROTOCOLLO is
 * PROT: the tax lines (ERARIO), the logistic details (DETTAGLI) and the
 * stock lines (MAGAZZINO) of its documents, found by the SERIEPRIMA of the
 * registration's FATTURE rows; then its due dates (SCADENZE), commissions
 * (PROVVIGIONI), document data (FATTURE) and journal lines (PRIMANOTA) by
 * PROTOCOLLO. The stock follows the deleted MAGAZZINO lines through their
 * triggers. The REGISTRO row itself is left to the caller, which deletes it
 * in the same transaction. Due dates of other registrations that this one
 * settled are not given back. Runs in the caller's transaction and returns
 * nothing; an unknown PROT deletes nothing.
 */
CREATE PROCEDURE ELIMINAPROTOCOLLO (PROT INTEGER)
AS
BEGIN
  DELETE FROM ERARIO
    WHERE serieprima IN (SELECT serieprima FROM FATTURE WHERE Protocollo = :PROT);
  DELETE FROM DETTAGLI
    WHERE serieprima IN (SELECT serieprima FROM FATTURE WHERE Protocollo = :PROT);
  DELETE FROM MAGAZZINO
    WHERE serieprima IN (SELECT serieprima FROM FATTURE WHERE Protocollo = :PROT);
  DELETE FROM SCADENZE WHERE protocollo = :PROT;
  DELETE FROM PROVVIGIONI WHERE Protocollo = :PROT;
  DELETE FROM FATTURE WHERE Protocollo = :PROT;
  DELETE FROM PRIMANOTA WHERE Protocollo = :PROT;
END^

SET TERM ; ^

COMMIT;
