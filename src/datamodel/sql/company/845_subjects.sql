/*
 * Merging one partner into another.
 */

SET TERM ^ ;

/*
 * UNISCISOGGETTI (OLDC, NEWC, TIPO, CMAS)
 * Re-points every reference to the partner OLDC of the registry TIPO
 * ("Clienti", "Fornitori" or "Agenti") to the partner NEWC of the same
 * registry, so that OLDC's row can then be deleted without losing its
 * movements: its journal lines in the ledger group CMAS (skipped when CMAS
 * is 0), its documents, special conditions and, by registry, delivery
 * addresses and their supplier codes, service cards, article codes, sales
 * agreements, reorder signals, commissions and the partners that name it.
 * Rows keyed by the partner (addresses, supplier codes, conditions) that
 * NEWC already has under the same key stay NEWC's; OLDC's copies are
 * dropped. The old row itself is left to the caller.
 */
CREATE PROCEDURE UNISCISOGGETTI (OLDC INTEGER, NEWC INTEGER, TIPO VARCHAR(10),
  CMAS INTEGER)
AS
BEGIN
  IF (OLDC IS NULL OR NEWC IS NULL OR OLDC = NEWC) THEN
    EXIT;
  IF (COALESCE(CMAS, 0) <> 0) THEN
    UPDATE PRIMANOTA SET Cod_Sub = :NEWC WHERE Cod_Mas = :CMAS AND Cod_Sub = :OLDC;
  UPDATE FATTURE SET codice = :NEWC WHERE soggetto = :TIPO AND codice = :OLDC;

  DELETE FROM ECCEZIONI E WHERE E.soggetto = :TIPO AND E.Cod_Cli = :OLDC
    AND EXISTS (SELECT 1 FROM ECCEZIONI N WHERE N.soggetto = :TIPO
      AND N.Cod_Cli = :NEWC AND N.Cod_Rif = E.Cod_Rif AND N.Cod_Rep = E.Cod_Rep);
  UPDATE ECCEZIONI SET Cod_Cli = :NEWC WHERE soggetto = :TIPO AND Cod_Cli = :OLDC;

  IF (TIPO = 'Clienti') THEN
  BEGIN
    DELETE FROM CODITTE C WHERE C.Cod_Cli = :OLDC
      AND EXISTS (SELECT 1 FROM CODITTE N WHERE N.Cod_Cli = :NEWC
        AND N.Id_Cli = C.Id_Cli AND N.FORNITORE = C.FORNITORE);
    UPDATE CODITTE SET Cod_Cli = :NEWC WHERE Cod_Cli = :OLDC;
    DELETE FROM DESTINAZIONI D WHERE D.Cod_Cli = :OLDC
      AND EXISTS (SELECT 1 FROM DESTINAZIONI N WHERE N.Cod_Cli = :NEWC
        AND N.Id_Cli = D.Id_Cli);
    UPDATE DESTINAZIONI SET Cod_Cli = :NEWC WHERE Cod_Cli = :OLDC;
    UPDATE SCHEDE SET Cod_Cli = :NEWC WHERE Cod_Cli = :OLDC;
    UPDATE FORNITORI SET Circolarita = :NEWC WHERE Circolarita = :OLDC;
  END
  ELSE IF (TIPO = 'Fornitori') THEN
  BEGIN
    UPDATE LISTFOR SET Cod_For = :NEWC WHERE Cod_For = :OLDC;
    UPDATE CONDIZIONI SET Cod_For = :NEWC WHERE Cod_For = :OLDC;
    UPDATE SEGNALAZIONI SET Fornitore = :NEWC WHERE Fornitore = :OLDC;
    DELETE FROM CODITTE C WHERE C.FORNITORE = :OLDC
      AND EXISTS (SELECT 1 FROM CODITTE N WHERE N.FORNITORE = :NEWC
        AND N.Cod_Cli = C.Cod_Cli AND N.Id_Cli = C.Id_Cli);
    UPDATE CODITTE SET FORNITORE = :NEWC WHERE FORNITORE = :OLDC;
    UPDATE CLIENTI SET CIRCOLARITA = :NEWC WHERE CIRCOLARITA = :OLDC;
    UPDATE CLIENTI SET Vettore = :NEWC WHERE Vettore = :OLDC;
    UPDATE FORNITORI SET VETTORE = :NEWC WHERE VETTORE = :OLDC;
  END
  ELSE IF (TIPO = 'Agenti') THEN
  BEGIN
    UPDATE FATTURE SET Agente = :NEWC WHERE Agente = :OLDC;
    UPDATE PROVVIGIONI SET Cod_Sub = :NEWC WHERE Cod_Sub = :OLDC;
    UPDATE CLIENTI SET COD_AGE = :NEWC WHERE COD_AGE = :OLDC;
    UPDATE FORNITORI SET Cod_Age = :NEWC WHERE Cod_Age = :OLDC;
    UPDATE DESTINAZIONI SET COD_AGE = :NEWC WHERE COD_AGE = :OLDC;
    UPDATE AGENTI SET Cod_Area = :NEWC WHERE Cod_Area = :OLDC;
  END
END^

SET TERM ; ^

COMMIT;
