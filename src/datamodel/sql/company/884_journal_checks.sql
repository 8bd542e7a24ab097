/*
 * Checks of the journal: registrations whose lines do not balance.
 */

/*
 * VERIFICAPRIMANOTA (GENERALE, SALDO)    view
 * One row per registration that has journal lines: its REGISTRO.Generale and
 * the sum of credit minus debit (avere - dare) of its lines. A balanced
 * registration gives 0.
 */
CREATE VIEW VERIFICAPRIMANOTA (GENERALE, SALDO) AS
  SELECT R.Generale, SUM(COALESCE(P.avere, 0) - COALESCE(P.dare, 0))
    FROM REGISTRO R
    JOIN PRIMANOTA P ON P.Protocollo = R.protocollo
    GROUP BY R.Generale;

COMMIT;
