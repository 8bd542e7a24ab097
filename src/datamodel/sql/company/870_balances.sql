/*
 * Movements of one account, as balances are read from them: statements,
 * balances up to a date, the balance printed beside a customer's orders.
 */

SET TERM ^ ;

/*
 * SCHEDA (COD_MAS, COD_SUB) RETURNS (DATAREG, DIV, SALDO)    selectable
 * One row per journal line of the ledger COD_MAS and sub-account COD_SUB:
 * the registration's date and currency (REGISTRO.datareg, Divisa) and the
 * line's amount signed as a balance, credit ("A") positive and debit ("D")
 * negative, in that currency. Callers convert with DIVISE.cambio of DIV.
 * A line of neither sign counts 0.
 */
CREATE PROCEDURE SCHEDA (COD_MAS INTEGER, COD_SUB INTEGER)
RETURNS (DATAREG TIMESTAMP, DIV VARCHAR(4), SALDO DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT R.datareg, R.Divisa,
             CASE P.Segno WHEN 'A' THEN COALESCE(P.Importo, 0)
                          WHEN 'D' THEN -COALESCE(P.Importo, 0)
                          ELSE 0 END
        FROM PRIMANOTA P LEFT JOIN REGISTRO R ON R.protocollo = P.Protocollo
        WHERE P.Cod_Mas = :COD_MAS AND P.Cod_Sub = :COD_SUB
        INTO :DATAREG, :DIV, :SALDO
  DO
    SUSPEND;
END^

SET TERM ; ^
