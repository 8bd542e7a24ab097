/*
 * A supplier's own code keeps naming one article (994), at the same cost
 * whatever the number of codes the supplier already has.
 *
 * The rows that decide whether a code row holds the key are the rows of its
 * article: they are found by the article's index alone. Compared through an
 * index too, the supplier's condition made every insert and every take-over
 * walk all the supplier's rows, so that writing a supplier's catalogue cost
 * the square of its size. "+ 0" and "|| ''" keep the other indexes of the
 * table (supplier, key, order of the rows) out of these look-ups; the rule is
 * the one of 994.
 */

SET TERM ^ ;

CREATE OR ALTER TRIGGER LISTFOR_FORNITORE_UNIVOCO FOR LISTFOR
ACTIVE BEFORE INSERT OR UPDATE POSITION 1
AS
BEGIN
  IF (UPDATING
      AND NEW.Id_For IS NOT DISTINCT FROM OLD.Id_For
      AND NEW.Cod_For IS NOT DISTINCT FROM OLD.Cod_For
      AND NEW.Cod_Art IS NOT DISTINCT FROM OLD.Cod_Art) THEN
    EXIT;
  IF (NEW.Cod_For > 0 AND TRIM(COALESCE(NEW.Id_For, '')) <> ''
      AND NOT EXISTS (SELECT 1 FROM LISTFOR P
                      WHERE P.Cod_Art = NEW.Cod_Art AND P.Cod_For + 0 = NEW.Cod_For
                        AND TRIM(P.Id_For) = TRIM(NEW.Id_For) AND P.Cod_Alt + 0 <> NEW.Cod_Alt
                        AND P.IDFORUNIVOCO || '' IS NOT NULL)) THEN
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

CREATE OR ALTER TRIGGER LISTFOR_FORNITORE_SUBENTRA FOR LISTFOR
ACTIVE AFTER UPDATE OR DELETE POSITION 1
AS
BEGIN
  IF (OLD.IDFORUNIVOCO IS NULL) THEN EXIT;
  IF (UPDATING) THEN
    IF (NEW.IDFORUNIVOCO IS NOT DISTINCT FROM OLD.IDFORUNIVOCO
        AND NEW.CODFORUNIVOCO IS NOT DISTINCT FROM OLD.CODFORUNIVOCO) THEN
      EXIT;
  UPDATE LISTFOR SET IDFORUNIVOCO = OLD.IDFORUNIVOCO, CODFORUNIVOCO = OLD.CODFORUNIVOCO
    WHERE Cod_Alt = (SELECT FIRST 1 P.Cod_Alt FROM LISTFOR P
                     WHERE P.Cod_Art = OLD.Cod_Art AND P.Cod_For + 0 = OLD.CODFORUNIVOCO
                       AND TRIM(P.Id_For) = OLD.IDFORUNIVOCO AND P.IDFORUNIVOCO || '' IS NULL
                     ORDER BY P.Cod_Alt + 0);
END^

SET TERM ; ^
