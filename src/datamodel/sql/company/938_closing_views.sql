/*
 * What the till statistics of a period read: the documents that collected a payment, with the
 * split that the payment dialog and the document registration write into FATTURE.
 */

/*
 * STATCHIUSURE (DATA, OPERATORE, TOTALE, CONTANTI, ASSEGNI, BANCOMAT, CARTECREDITO,
 *   FINANZIAMENTI, UTILIZZOCREDITI, UTILIZZOBUONI, SOSPESO)
 * One row per document whose eight payment kinds do not add up to 0: its day
 * (DataDoc without the time), its operator (0 when none), its total and the
 * eight kinds (0 for an empty one).
 */
CREATE VIEW STATCHIUSURE (DATA, OPERATORE, TOTALE, CONTANTI, ASSEGNI, BANCOMAT, CARTECREDITO,
  FINANZIAMENTI, UTILIZZOCREDITI, UTILIZZOBUONI, SOSPESO) AS
SELECT CAST(F.DataDoc AS DATE), COALESCE(F.Operatore, 0), COALESCE(F.Totale, 0),
       COALESCE(F.Contanti, 0), COALESCE(F.Assegni, 0), COALESCE(F.Bancomat, 0),
       COALESCE(F.CarteCredito, 0), COALESCE(F.Finanziamenti, 0), COALESCE(F.UtilizzoCrediti, 0),
       COALESCE(F.UtilizzoBuoni, 0), COALESCE(F.Sospeso, 0)
  FROM FATTURE F
  WHERE COALESCE(F.Contanti, 0) + COALESCE(F.Assegni, 0) + COALESCE(F.Bancomat, 0)
        + COALESCE(F.CarteCredito, 0) + COALESCE(F.Finanziamenti, 0)
        + COALESCE(F.UtilizzoCrediti, 0) + COALESCE(F.UtilizzoBuoni, 0)
        + COALESCE(F.Sospeso, 0) <> 0;

/*
 * STATPERIODO (DATA, ORA, OPERATORE, VENDUTO, SCONTRINI)
 * The same documents as receipts: day, hour of sale (OraVendita), operator (0
 * when none), the amount sold (the document's total) and one receipt each.
 */
CREATE VIEW STATPERIODO (DATA, ORA, OPERATORE, VENDUTO, SCONTRINI) AS
SELECT CAST(F.DataDoc AS DATE), F.OraVendita, COALESCE(F.Operatore, 0), COALESCE(F.Totale, 0), 1
  FROM FATTURE F
  WHERE COALESCE(F.Contanti, 0) + COALESCE(F.Assegni, 0) + COALESCE(F.Bancomat, 0)
        + COALESCE(F.CarteCredito, 0) + COALESCE(F.Finanziamenti, 0)
        + COALESCE(F.UtilizzoCrediti, 0) + COALESCE(F.UtilizzoBuoni, 0)
        + COALESCE(F.Sospeso, 0) <> 0;

COMMIT;
