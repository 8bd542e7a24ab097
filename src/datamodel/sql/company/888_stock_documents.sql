/*
 * Procedures of the stock part of a document's registration: the stock of
 * an article in a deposit at a date (stock adjustments), and the update of
 * a supplier's purchase conditions from a registered purchase line.
 */

SET TERM ^ ;

/*
 * GIADEPSTO (ART, DEP, DAT) RETURNS (GIA)
 * Stock of article ART in deposit DEP at the date DAT, calculated from the
 * movement lines of the documents dated up to DAT (FATTURE.DataDoc of the
 * line's serieprima; every document when DAT is null), by the rules of
 * 810_stock.sql: lines with Calcola 'S', colli x confezione +
 * colliomaggio x confezioneomaggio times the moltiplicatore of their
 * causale, to the line's deposit (null as 0), and the opposite quantity to
 * the receiving deposit of a transfer (Corrispondente not 0 and not the
 * line's own deposit). A line whose document has no date, or that belongs
 * to no document, is not dated and does not count. 0 when nothing counts.
 * The causale is joined on "M.id_mag || ''" as in CALCLIS, so that only the
 * article's own movements are read.
 */
CREATE PROCEDURE GIADEPSTO (ART INTEGER, DEP INTEGER, DAT TIMESTAMP)
RETURNS (GIA DOUBLE PRECISION)
AS
DECLARE VARIABLE PROPRIO DOUBLE PRECISION;
DECLARE VARIABLE RICEVUTO DOUBLE PRECISION;
BEGIN
  DEP = COALESCE(DEP, 0);
  SELECT SUM((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore)
    FROM MAGAZZINO M
      JOIN CODMAG C ON C.id_mag = M.id_mag || ''
      JOIN FATTURE F ON F.serieprima = M.serieprima
    WHERE M.CodiceArticolo = :ART AND COALESCE(M.Magazzino, 0) = :DEP
      AND M.Calcola = 'S' AND C.moltiplicatore IS NOT NULL
      AND F.DataDoc IS NOT NULL
      AND (:DAT IS NULL OR CAST(F.DataDoc AS DATE) <= CAST(:DAT AS DATE))
    INTO :PROPRIO;
  SELECT SUM(-(COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
               + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore)
    FROM MAGAZZINO M
      JOIN CODMAG C ON C.id_mag = M.id_mag || ''
      JOIN FATTURE F ON F.serieprima = M.serieprima
    WHERE M.CodiceArticolo = :ART AND M.Corrispondente = :DEP
      AND M.Corrispondente <> 0 AND COALESCE(M.Magazzino, 0) <> :DEP
      AND M.Calcola = 'S' AND C.moltiplicatore IS NOT NULL
      AND F.DataDoc IS NOT NULL
      AND (:DAT IS NULL OR CAST(F.DataDoc AS DATE) <= CAST(:DAT AS DATE))
    INTO :RICEVUTO;
  GIA = COALESCE(PROPRIO, 0) + COALESCE(RICEVUTO, 0);
END^

/*
 * MODLISTACQ (ART, PRO, PIE, PIC, DAT, DIV, SPE, S1, S2, SIE, SIC, OMA,
 *   QNT, TIP)
 * Records the purchase conditions of a registered purchase line as the
 * supplier's current conditions for the article. Inputs, as the document's
 * registration sets them:
 *   ART  the article (ARTICOLI.Cod_Art);
 *   PRO  the supplier (FORNITORI.Cod_Cli, the document's subject);
 *   PIE, PIC  the unit cost without and with VAT, before the two discounts
 *        S1 and S2 (a line with three or four discounts arrives with the
 *        first ones folded into the cost, so that two remain);
 *   DAT  the document date; DIV its currency;
 *   SPE  the expense percentage of the line (or of the document's
 *        expenses over its net goods);
 *   SIE, SIC  the free-goods value per unit bought, without and with VAT
 *        (a discount in money per unit);
 *   OMA, QNT  the free and the charged quantity of the line;
 *   TIP  the kind of code whose rows are updated: "Gruppo" for the group
 *        supplier, "<Standard>" otherwise.
 * Every LISTFOR row of the article and the supplier whose TipoCodice is TIP
 * (an empty or null TipoCodice counts as "<Standard>"), and that is not
 * deleted (Eliminato 'S'), gets PrezzoIE := PIE, PrezzoIC := PIC,
 * Sconto1 := S1, Sconto2 := S2, Spese := SPE, ScontoSoldiIE := SIE,
 * ScontoSoldiIC := SIC, Divisa := DIV and UltVar := DAT; QntOmaggio
 * becomes the free quantity that goes with a minimum order (OMA / QNT x
 * LottoMin, LottoMin 1 when missing), 0 when the line had no free goods,
 * and stays as it is when QNT is not above 0. Null amounts count as 0.
 * A supplier without such a row for the article changes nothing: the
 * registration records a new supplier code (AGGIUNGICODICE) before it
 * calls this procedure. Runs in the caller's transaction.
 */
CREATE PROCEDURE MODLISTACQ (ART INTEGER, PRO INTEGER, PIE DOUBLE PRECISION,
  PIC DOUBLE PRECISION, DAT TIMESTAMP, DIV VARCHAR(4), SPE DOUBLE PRECISION,
  S1 DOUBLE PRECISION, S2 DOUBLE PRECISION, SIE DOUBLE PRECISION,
  SIC DOUBLE PRECISION, OMA DOUBLE PRECISION, QNT DOUBLE PRECISION,
  TIP VARCHAR(20))
AS
BEGIN
  IF (ART IS NULL OR PRO IS NULL) THEN
    EXIT;
  TIP = COALESCE(NULLIF(TRIM(TIP), ''), '<Standard>');
  UPDATE LISTFOR SET
      PrezzoIE = COALESCE(:PIE, 0),
      PrezzoIC = COALESCE(:PIC, 0),
      Sconto1 = COALESCE(:S1, 0),
      Sconto2 = COALESCE(:S2, 0),
      Spese = COALESCE(:SPE, 0),
      ScontoSoldiIE = COALESCE(:SIE, 0),
      ScontoSoldiIC = COALESCE(:SIC, 0),
      Divisa = :DIV,
      UltVar = :DAT,
      QntOmaggio = CASE WHEN COALESCE(:QNT, 0) > 0
                        THEN COALESCE(:OMA, 0) / :QNT
                             * COALESCE(NULLIF(LottoMin, 0), 1)
                        ELSE QntOmaggio END
    WHERE Cod_Art = :ART AND Cod_For = :PRO
      AND COALESCE(NULLIF(TRIM(TipoCodice), ''), '<Standard>') = :TIP
      AND Eliminato IS DISTINCT FROM 'S';
END^

SET TERM ; ^

COMMIT;
