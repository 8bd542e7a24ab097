/*
 * An EAN code belongs to one article code.
 *
 * The article form refuses an EAN code another code row already has
 * (EANESISTE) when the clerk leaves the field; two workstations typing the
 * same code at the same moment, or seconds apart before either stored it,
 * each passed that check and stored it twice. The database now refuses it
 * whatever the writer: EANUNIVOCO holds the trimmed code of an EAN row (null
 * for other kinds and for an empty code) under a unique constraint, which
 * allows any number of nulls.
 *
 * Codes stored twice before this script keep working: only the first row
 * of each code (lowest Cod_Alt) is filled, and an update fills the column
 * again only when it changes the code or its kind, so that such a row can
 * still be edited but not given a code another row has.
 */

ALTER TABLE LISTFOR ADD EANUNIVOCO VARCHAR(20);
COMMIT;

UPDATE LISTFOR L SET EANUNIVOCO = TRIM(L.Id_For)
  WHERE L.TipoCodice = 'EAN' AND TRIM(COALESCE(L.Id_For, '')) <> ''
    AND NOT EXISTS (SELECT 1 FROM LISTFOR P
                    WHERE P.TipoCodice = 'EAN' AND TRIM(P.Id_For) = TRIM(L.Id_For)
                      AND P.Cod_Alt < L.Cod_Alt);
COMMIT;

ALTER TABLE LISTFOR ADD CONSTRAINT UQ_LISTFOR_EAN UNIQUE (EANUNIVOCO);

SET TERM ^ ;

CREATE TRIGGER LISTFOR_EAN_UNIVOCO FOR LISTFOR
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  IF (UPDATING
      AND NEW.Id_For IS NOT DISTINCT FROM OLD.Id_For
      AND NEW.TipoCodice IS NOT DISTINCT FROM OLD.TipoCodice) THEN
    NEW.EANUNIVOCO = OLD.EANUNIVOCO;
  ELSE IF (NEW.TipoCodice = 'EAN' AND TRIM(COALESCE(NEW.Id_For, '')) <> '') THEN
    NEW.EANUNIVOCO = TRIM(NEW.Id_For);
  ELSE
    NEW.EANUNIVOCO = NULL;
END^

SET TERM ; ^
