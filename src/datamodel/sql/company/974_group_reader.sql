/*
 * What the group-file reader asks of the server when a shop applies the
 * head office's tables and packages.
 */

SET TERM ^ ;

/*
 * MAGAGG (ART, MAG, QNT)
 * Sets the stock level (GIACENZE) of article ART in deposit MAG to QNT,
 * adding the row when it is missing. The levels of the other shops come
 * from their own tables, not from movements here: until the next stock table
 * arrives, the stock check and "Rigenera" report such levels as differing
 * from the movements, and "Rigenera" drops them.
 */
CREATE OR ALTER PROCEDURE MAGAGG (ART INTEGER, MAG INTEGER, QNT DOUBLE PRECISION)
AS
BEGIN
  UPDATE OR INSERT INTO GIACENZE (CodiceArticolo, Deposito, Giacenza)
    VALUES (:ART, :MAG, :QNT)
    MATCHING (CodiceArticolo, Deposito);
END^

/*
 * AZZERAPOS (COD, DAT)
 * The till data of article COD are to be sent again: PrezzoPos 0 on the
 * article and on its EAN and PLU code rows, and UltVar := DAT on those
 * rows, so that the label searches by article and by code both find it.
 */
CREATE OR ALTER PROCEDURE AZZERAPOS (COD INTEGER, DAT TIMESTAMP)
AS
BEGIN
  UPDATE ARTICOLI SET PrezzoPos = 0 WHERE Cod_Art = :COD;
  UPDATE LISTFOR SET PrezzoPos = 0, UltVar = :DAT
    WHERE Cod_Art = :COD AND TipoCodice IN ('EAN', 'PLU');
END^

/*
 * ELIMINALISTINI (ART)
 * Deletes every sale price-list row (LISTCLI) of article ART.
 */
CREATE OR ALTER PROCEDURE ELIMINALISTINI (ART INTEGER)
AS
BEGIN
  DELETE FROM LISTCLI WHERE Cod_Art = :ART;
END^

/*
 * ELIARTORD (CAU, ART)
 * For ART above 0: the lines of article ART still open (delivered less than
 * ordered) on the orders of stock causale CAU are cut as TAGLIAORDINE cuts
 * them, and an order left without lines goes with its journal rows. The
 * caller decides whether to call it (the CancellaPdv setting). Runs in the
 * caller's transaction.
 */
CREATE OR ALTER PROCEDURE ELIARTORD (CAU VARCHAR(3), ART INTEGER)
AS
DECLARE VARIABLE MAG INTEGER;
DECLARE VARIABLE PROT INTEGER;
DECLARE VARIABLE REC INTEGER;
DECLARE VARIABLE PROTOCOLLO INTEGER;
BEGIN
  IF (ART IS NULL OR ART <= 0) THEN EXIT;
  FOR SELECT m.seriemag, m.serieprima FROM MAGAZZINO m
      WHERE m.id_mag = :CAU AND m.codicearticolo = :ART
        AND COALESCE(m.evaso, 0) < COALESCE(m.colli, 0) * COALESCE(m.confezione, 0)
      INTO :MAG, :PROT DO
  BEGIN
    SELECT REC FROM TAGLIAORDINE(:MAG, :PROT) INTO :REC;
    IF (REC = 0) THEN
    BEGIN
      PROTOCOLLO = NULL;
      SELECT protocollo FROM FATTURE WHERE serieprima = :PROT INTO :PROTOCOLLO;
      DELETE FROM FATTURE WHERE serieprima = :PROT;
      IF (PROTOCOLLO IS NOT NULL) THEN
      BEGIN
        DELETE FROM PRIMANOTA WHERE serieprima =
          (SELECT MIN(serieprima) FROM PRIMANOTA WHERE protocollo = :PROTOCOLLO);
        DELETE FROM REGISTRO WHERE protocollo = :PROTOCOLLO
          AND NOT EXISTS (SELECT 1 FROM PRIMANOTA WHERE protocollo = :PROTOCOLLO);
      END
    END
  END
END^

SET TERM ; ^

COMMIT;
