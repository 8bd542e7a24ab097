/*
 * The list cost of an article, which the sales analyses and the till posting fall back on when
 * the purchases give no cost.
 */

SET TERM ^ ;

/*
 * PREZZOLISTINO (ART) RETURNS (COSTO)
 * The list cost of article ART: PrezzoIE of its LISTFOR row of kind
 * "<Standard>" (a code still in use first, then the newest row), less its two
 * discounts. 0 when the article has no such row. CREATE OR ALTER: the till
 * posting's script may have made it already.
 */
CREATE OR ALTER PROCEDURE PREZZOLISTINO (ART INTEGER)
RETURNS (COSTO DOUBLE PRECISION)
AS
BEGIN
  COSTO = 0;
  SELECT FIRST 1 COALESCE(PrezzoIE, 0) * (100 - COALESCE(Sconto1, 0)) / 100.0
                 * (100 - COALESCE(Sconto2, 0)) / 100.0
    FROM LISTFOR
    WHERE Cod_Art = :ART AND TipoCodice = '<Standard>'
    ORDER BY CASE WHEN Eliminato = 'S' THEN 1 ELSE 0 END, Cod_Alt DESC
    INTO :COSTO;
END^

SET TERM ; ^

COMMIT;
