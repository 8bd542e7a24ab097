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

/*
 * SALDOCONTO (COD_MAS, COD_SUB, FINE) RETURNS (SALDO)    executable
 * Balance of the ledger COD_MAS, sub-account COD_SUB: credit ("A") minus
 * debit ("D") of its journal lines whose registration is dated before FINE
 * (callers pass a date plus one day to include that date), each converted
 * from its registration's currency into the company currency
 * (PUNTATORI.Divisa) as amount * cambio(registration) / cambio(company);
 * a currency missing from DIVISE, or without a rate, converts at 1.
 * 0 when the account has no line.
 */
CREATE PROCEDURE SALDOCONTO (COD_MAS INTEGER, COD_SUB INTEGER, FINE TIMESTAMP)
RETURNS (SALDO DOUBLE PRECISION)
AS
DECLARE VARIABLE AZIENDA DOUBLE PRECISION;
BEGIN
  SELECT FIRST 1 COALESCE(NULLIF(D.cambio, 0), 1)
    FROM PUNTATORI P LEFT JOIN DIVISE D ON D.div = P.Divisa
    INTO :AZIENDA;
  AZIENDA = COALESCE(AZIENDA, 1);
  SELECT SUM(CASE P.Segno WHEN 'A' THEN COALESCE(P.Importo, 0)
                          WHEN 'D' THEN -COALESCE(P.Importo, 0)
                          ELSE 0 END
             * COALESCE(NULLIF(D.cambio, 0), 1))
    FROM PRIMANOTA P
    JOIN REGISTRO R ON R.protocollo = P.Protocollo
    LEFT JOIN DIVISE D ON D.div = R.Divisa
    WHERE P.Cod_Mas = :COD_MAS AND P.Cod_Sub = :COD_SUB AND R.datareg < :FINE
    INTO :SALDO;
  SALDO = COALESCE(SALDO, 0) / AZIENDA;
  SUSPEND;
END^

SET TERM ; ^
