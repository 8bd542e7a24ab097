/*
 * A partner's credit counts the instalments still open and not handed to the bank: an
 * instalment in a registered batch (SCADENZE.Distinta above 0) is being paid through the bank
 * and can no longer be used by a document or refunded, until "Cancella Estremi Distinta"
 * frees it.
 */
SET TERM ^ ;

CREATE OR ALTER PROCEDURE CREDITI (COD_MAS INTEGER, COD_SUB INTEGER, SEGNO VARCHAR(1))
RETURNS (CREDITO DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  SELECT SUM(COALESCE(S.Rata, 0) * COALESCE(NULLIF(D.cambio, 0), 1))
    FROM PRIMANOTA P
      JOIN SCADENZE S ON S.serieprima = P.serieprima
      LEFT JOIN REGISTRO R ON R.protocollo = S.protocollo
      LEFT JOIN DIVISE D ON D.div = R.Divisa
    WHERE P.Cod_Mas = :COD_MAS AND P.Cod_Sub = :COD_SUB AND P.Segno = :SEGNO
      AND COALESCE(S.Distinta, 0) = 0
    INTO :CREDITO;
  CREDITO = COALESCE(CREDITO, 0) / CAMBIO;
END^

SET TERM ; ^
