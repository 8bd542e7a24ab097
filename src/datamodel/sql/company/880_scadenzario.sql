/*
 * The open due dates as the due-date enquiry lists them.
 */

/*
 * SCADENZARIO    view
 * One row per SCADENZE row that has the journal line of its document
 * (PRIMANOTA by serieprima: cod_mas, cod_sub, segno, and the line's importo
 * as importo_1), with its registration (REGISTRO by protocollo: divisa,
 * generale, num_mag; null when missing) and its document's data (FATTURE by
 * serieprima: numdoc, tipodoc, datadoc, imposta, and ivasospesa,
 * mastroivadestinazione, sottocontoivadestinazione as sospensione,
 * mastrosospensione, sottocontosospensione; null when there is no
 * document). Due-date columns: rata (the amount still open, in the
 * registration's currency), scadenza, appunto, conto, importo (an amount
 * recorded on the due date), note, postit, seriescad, serieprima,
 * tiposcadenza. Callers filter by cod_mas and cod_sub (indexed on PRIMANOTA)
 * and scadenza, so the document data comes with the rows instead of one
 * read per row.
 */
CREATE VIEW SCADENZARIO (divisa, generale, num_mag, rata, scadenza, appunto, conto, importo, note,
                         postit, seriescad, serieprima, tiposcadenza, cod_mas, cod_sub, segno,
                         importo_1, numdoc, tipodoc, datadoc, sospensione, mastrosospensione,
                         sottocontosospensione, imposta)
AS
SELECT R.Divisa, R.Generale, R.Num_Mag, S.Rata, S.scadenza, S.appunto, S.conto, S.importo, S.Note,
       S.Postit, S.Seriescad, S.serieprima, S.tiposcadenza, P.Cod_Mas, P.Cod_Sub, P.Segno,
       P.Importo, F.NumDoc, F.tipodoc, F.DataDoc, F.IvaSospesa, F.MastroIvaDestinazione,
       F.SottocontoIvaDestinazione, F.Imposta
  FROM SCADENZE S
  JOIN PRIMANOTA P ON P.serieprima = S.serieprima
  LEFT JOIN REGISTRO R ON R.protocollo = S.protocollo
  LEFT JOIN FATTURE F ON F.serieprima = S.serieprima;

COMMIT;
