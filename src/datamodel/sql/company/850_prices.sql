/*
 * Sale price-list update.
 */

SET TERM ^ ;

/*
 * MODLISTVEN (ART, PIE, PIC, DAT, AVV, RIF, ACT, DVS, PER, PRO)
 * Writes an accepted proposal into the sale price-list row whose Catalogo
 * is ART: the prices without and with VAT (PIE, PIC), the date of the
 * change DAT, the note AVV, the currency DVS, the promotion period PER and
 * the commission PRO. With ACT = 'S' (the setting that locks the lists
 * after a price change) the article RIF is marked Blindato = 'S', so that
 * later supplier updates leave its sale prices alone. A missing row
 * changes nothing.
 */
CREATE PROCEDURE MODLISTVEN (ART INTEGER, PIE DOUBLE PRECISION,
  PIC DOUBLE PRECISION, DAT TIMESTAMP, AVV VARCHAR(10), RIF INTEGER,
  ACT VARCHAR(1), DVS VARCHAR(4), PER INTEGER, PRO DOUBLE PRECISION)
AS
BEGIN
  UPDATE LISTCLI
    SET PrezzoIE = :PIE, PrezzoIC = :PIC, UltVar = :DAT, Note = :AVV,
        Divisa = :DVS, Cod_Per = COALESCE(:PER, 0), Provv = :PRO
    WHERE Catalogo = :ART;
  IF (ACT = 'S') THEN
    UPDATE ARTICOLI SET Blindato = 'S' WHERE Cod_Art = :RIF;
END^

SET TERM ; ^

COMMIT;
