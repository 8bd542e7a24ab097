/*
 * Moving and merging the code rows of articles.
 */

SET TERM ^ ;

/*
 * TRASFERISCI (OLD, PRO, NEO)
 * Moves the code row PRO (LISTFOR.Cod_Alt) of article OLD to article NEO,
 * with what hangs on that code: the movement lines and reorder signals taken
 * with it (so the stock follows through the MAGAZZINO triggers), the sale
 * rows linked to it and its use as a kit component. Sale rows and kit
 * components that NEO already has under the same key stay NEO's; OLD's
 * copies are dropped. Nothing happens when PRO is not a code row of OLD or
 * when OLD and NEO are the same article.
 */
CREATE PROCEDURE TRASFERISCI (OLD INTEGER, PRO INTEGER, NEO INTEGER)
AS
BEGIN
  IF (OLD IS NULL OR PRO IS NULL OR NEO IS NULL OR OLD = NEO) THEN
    EXIT;
  IF (NOT EXISTS (SELECT 1 FROM LISTFOR WHERE Cod_Alt = :PRO AND Cod_Art = :OLD)) THEN
    EXIT;
  UPDATE LISTFOR SET Cod_Art = :NEO WHERE Cod_Alt = :PRO;
  UPDATE MAGAZZINO SET CodiceArticolo = :NEO
    WHERE CodiceArticolo = :OLD AND CodiceProdotto = :PRO;
  UPDATE SEGNALAZIONI SET CodiceArticolo = :NEO
    WHERE CodiceArticolo = :OLD AND CodiceProdotto = :PRO;
  DELETE FROM LISTCLI C WHERE C.Cod_Art = :OLD AND C.Cod_Alt = :PRO
    AND EXISTS (SELECT 1 FROM LISTCLI N WHERE N.Cod_Art = :NEO
      AND N.Listino = C.Listino AND N.Id_For = C.Id_For AND N.Cod_Per = C.Cod_Per);
  UPDATE LISTCLI SET Cod_Art = :NEO WHERE Cod_Art = :OLD AND Cod_Alt = :PRO;
  DELETE FROM DISTINTA D WHERE D.Componente = :OLD AND D.Cod_Alt = :PRO
    AND EXISTS (SELECT 1 FROM DISTINTA N WHERE N.Cod_Art = D.Cod_Art
      AND N.Componente = :NEO AND N.Cod_Alt = :PRO);
  UPDATE DISTINTA SET Componente = :NEO WHERE Componente = :OLD AND Cod_Alt = :PRO;
END^

/*
 * UNIFICA (OLD, PRO, NEO, COD)
 * Merges the code row PRO of article OLD into the code row COD of article
 * NEO, which remains: every movement line, line detail, reorder signal,
 * sale row and kit component taken with PRO is re-pointed to NEO and COD,
 * then PRO is deleted. Rows keyed by the code that the target already has
 * stay the target's; the merged code's copies are dropped. Nothing happens
 * when PRO is not a code row of OLD, when COD is not one of NEO, or when
 * both name the same row.
 */
CREATE PROCEDURE UNIFICA (OLD INTEGER, PRO INTEGER, NEO INTEGER, COD INTEGER)
AS
BEGIN
  IF (OLD IS NULL OR PRO IS NULL OR NEO IS NULL OR COD IS NULL OR PRO = COD) THEN
    EXIT;
  IF (NOT EXISTS (SELECT 1 FROM LISTFOR WHERE Cod_Alt = :PRO AND Cod_Art = :OLD)) THEN
    EXIT;
  IF (NOT EXISTS (SELECT 1 FROM LISTFOR WHERE Cod_Alt = :COD AND Cod_Art = :NEO)) THEN
    EXIT;
  UPDATE MAGAZZINO SET CodiceArticolo = :NEO, CodiceProdotto = :COD
    WHERE CodiceProdotto = :PRO;
  UPDATE DETTAGLI SET Cod_Alt = :COD WHERE Cod_Alt = :PRO;
  UPDATE SEGNALAZIONI SET CodiceArticolo = :NEO, CodiceProdotto = :COD
    WHERE CodiceProdotto = :PRO;
  DELETE FROM LISTCLI C WHERE C.Cod_Art = :OLD AND C.Cod_Alt = :PRO
    AND EXISTS (SELECT 1 FROM LISTCLI N WHERE N.Cod_Art = :NEO
      AND N.Listino = C.Listino AND N.Id_For = C.Id_For AND N.Cod_Per = C.Cod_Per);
  UPDATE LISTCLI SET Cod_Art = :NEO, Cod_Alt = :COD WHERE Cod_Art = :OLD AND Cod_Alt = :PRO;
  DELETE FROM DISTINTA D WHERE D.Cod_Alt = :PRO
    AND EXISTS (SELECT 1 FROM DISTINTA N WHERE N.Cod_Art = D.Cod_Art
      AND N.Componente = :NEO AND N.Cod_Alt = :COD);
  UPDATE DISTINTA SET Componente = :NEO, Cod_Alt = :COD WHERE Cod_Alt = :PRO;
  DELETE FROM LISTFOR WHERE Cod_Alt = :PRO;
END^

SET TERM ; ^

COMMIT;
