/*
 * Costs of the article form.
 */

SET TERM ^ ;

/*
 * PREZZOGRUPPO (ART) RETURNS (COSTO)
 * The group purchase cost of article ART: PrezzoIE of its LISTFOR row of
 * kind "Gruppo" (a code still in use first, then the newest row). Null when
 * the article has no group code row, so that the caller can tell "no group
 * cost" from a cost of 0.
 */
CREATE PROCEDURE PREZZOGRUPPO (ART INTEGER)
RETURNS (COSTO DOUBLE PRECISION)
AS
BEGIN
  COSTO = NULL;
  SELECT FIRST 1 COALESCE(PrezzoIE, 0) FROM LISTFOR
    WHERE Cod_Art = :ART AND TipoCodice = 'Gruppo'
    ORDER BY CASE WHEN Eliminato = 'S' THEN 1 ELSE 0 END, Cod_Alt DESC
    INTO :COSTO;
END^

SET TERM ; ^

COMMIT;
