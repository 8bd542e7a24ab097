/*
 * The list cost of the till and scale sales posting.
 */

SET TERM ^ ;

/*
 * PREZZOLISTINO (ART) RETURNS (COSTO)
 * The list cost of article ART: PrezzoIE of its standard supplier code row
 * (TipoCodice '<Standard>', a code still in use first, then the newest row)
 * less its two discounts, in the company currency. 0 without such a row.
 */
CREATE OR ALTER PROCEDURE PREZZOLISTINO (ART INTEGER)
RETURNS (COSTO DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  COSTO = 0;
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  SELECT FIRST 1 COALESCE(L.PrezzoIE, 0) * (100 - COALESCE(L.Sconto1, 0)) / 100
                 * (100 - COALESCE(L.Sconto2, 0)) / 100
                 * COALESCE(NULLIF(D.cambio, 0), 1) / :CAMBIO
    FROM LISTFOR L LEFT JOIN DIVISE D ON D.div = L.Divisa
    WHERE L.Cod_Art = :ART AND L.TipoCodice = '<Standard>'
    ORDER BY CASE WHEN L.Eliminato = 'S' THEN 1 ELSE 0 END, L.Cod_Alt DESC
    INTO :COSTO;
  IF (COSTO IS NULL) THEN
    COSTO = 0;
END^

SET TERM ; ^

COMMIT;
