/*
 * A supplier's own code belongs to one code row of that supplier.
 *
 * Every look-up by a supplier code (the picker's catalogue choice, the
 * catalogue import, the new supplier code a registration records, a code read
 * from a file for the document's subject) takes the row whose Id_For and
 * Cod_For match as the one row of that code. Nothing refused a second one:
 * two workstations typing the same code of the same supplier on two articles
 * both stored it, and the look-ups then found either article. The database
 * now refuses it whatever the writer: IDFORUNIVOCO and CODFORUNIVOCO hold the
 * trimmed code and the supplier of a row with a supplier and a code (both
 * null otherwise) under a unique constraint, which allows any number of rows
 * where both are null.
 *
 * Codes stored twice before this script keep working: only the first row of
 * each code and supplier (lowest Cod_Alt) is filled, and an update fills the
 * columns again only when it changes the code or the supplier, so that such a
 * row can still be edited but not given a code the supplier has on another
 * row.
 */

ALTER TABLE LISTFOR ADD IDFORUNIVOCO VARCHAR(20);
ALTER TABLE LISTFOR ADD CODFORUNIVOCO INTEGER;
COMMIT;

UPDATE LISTFOR L SET IDFORUNIVOCO = TRIM(L.Id_For), CODFORUNIVOCO = L.Cod_For
  WHERE L.Cod_For > 0 AND TRIM(COALESCE(L.Id_For, '')) <> ''
    AND NOT EXISTS (SELECT 1 FROM LISTFOR P
                    WHERE P.Cod_For = L.Cod_For AND TRIM(P.Id_For) = TRIM(L.Id_For)
                      AND P.Cod_Alt < L.Cod_Alt);
COMMIT;

ALTER TABLE LISTFOR ADD CONSTRAINT UQ_LISTFOR_FORNITORE UNIQUE (IDFORUNIVOCO, CODFORUNIVOCO);

SET TERM ^ ;

CREATE TRIGGER LISTFOR_FORNITORE_UNIVOCO FOR LISTFOR
ACTIVE BEFORE INSERT OR UPDATE POSITION 1
AS
BEGIN
  IF (UPDATING
      AND NEW.Id_For IS NOT DISTINCT FROM OLD.Id_For
      AND NEW.Cod_For IS NOT DISTINCT FROM OLD.Cod_For) THEN
  BEGIN
    NEW.IDFORUNIVOCO = OLD.IDFORUNIVOCO;
    NEW.CODFORUNIVOCO = OLD.CODFORUNIVOCO;
  END
  ELSE IF (NEW.Cod_For > 0 AND TRIM(COALESCE(NEW.Id_For, '')) <> '') THEN
  BEGIN
    NEW.IDFORUNIVOCO = TRIM(NEW.Id_For);
    NEW.CODFORUNIVOCO = NEW.Cod_For;
  END
  ELSE
  BEGIN
    NEW.IDFORUNIVOCO = NULL;
    NEW.CODFORUNIVOCO = NULL;
  END
END^

SET TERM ; ^
