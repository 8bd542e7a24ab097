/*
 * Figures the document header shows beside its subject.
 */

SET TERM ^ ;

/*
 * SALDOLIBRI (CLI) RETURNS (DEBITO)    executable
 * Balance of a pupil's school-book account: what the customer CLI owes in
 * the customers' ledger, that is debit ("D") minus credit ("A") of the
 * journal lines of every ledger group whose Fonte is 'Clienti' with
 * Cod_Sub = CLI, each converted from its registration's currency into the
 * company currency (PUNTATORI.Divisa) as amount * cambio(registration) /
 * cambio(company); a currency missing from DIVISE, or without a rate,
 * converts at 1. Positive when the customer owes, negative when the shop
 * does; 0 for a customer without lines.
 */
CREATE PROCEDURE SALDOLIBRI (CLI INTEGER)
RETURNS (DEBITO DOUBLE PRECISION)
AS
DECLARE VARIABLE AZIENDA DOUBLE PRECISION;
BEGIN
  SELECT FIRST 1 COALESCE(NULLIF(D.cambio, 0), 1)
    FROM PUNTATORI P LEFT JOIN DIVISE D ON D.div = P.Divisa
    INTO :AZIENDA;
  AZIENDA = COALESCE(AZIENDA, 1);
  SELECT SUM(CASE P.Segno WHEN 'D' THEN COALESCE(P.Importo, 0)
                          WHEN 'A' THEN -COALESCE(P.Importo, 0)
                          ELSE 0 END
             * COALESCE(NULLIF(D.cambio, 0), 1))
    FROM PRIMANOTA P
    JOIN MASTRI M ON M.Cod_Mas = P.Cod_Mas AND M.Fonte = 'Clienti'
    LEFT JOIN REGISTRO R ON R.protocollo = P.Protocollo
    LEFT JOIN DIVISE D ON D.div = R.Divisa
    WHERE P.Cod_Sub = :CLI
    INTO :DEBITO;
  DEBITO = COALESCE(DEBITO, 0) / AZIENDA;
  SUSPEND;
END^

SET TERM ; ^
