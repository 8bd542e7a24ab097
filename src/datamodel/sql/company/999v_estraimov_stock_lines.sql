/*
 * estraimov (ART): the movement lines of article ART, as in
 * 905_estraimov.sql, now only the lines that move stock (Calcola 'S'), as
 * the stock page and the other windows of the article count them: a quote,
 * an order or the copy of a delivery note in a deferred invoice is no
 * movement.
 */
SET TERM ^ ;

CREATE OR ALTER PROCEDURE ESTRAIMOV (ART INTEGER)
RETURNS (COLLI INTEGER, CONFEZIONE DOUBLE PRECISION, COLLIOMAGGIO INTEGER,
  CONFEZIONEOMAGGIO DOUBLE PRECISION, MOLTIPLICATORE DOUBLE PRECISION,
  UNITARIOIE DOUBLE PRECISION, SC1 DOUBLE PRECISION, SC2 DOUBLE PRECISION,
  SC3 DOUBLE PRECISION, SC4 DOUBLE PRECISION, VALOREOMAGGIOIE DOUBLE PRECISION,
  CAMBIO DOUBLE PRECISION, SERIEMAG INTEGER, DES_MAG VARCHAR(40),
  ID_MAG VARCHAR(3), CAUSALE VARCHAR(15), DATAREG TIMESTAMP,
  CODICEPRODOTTO INTEGER)
AS
DECLARE VARIABLE SERIEPRIMA INTEGER;
DECLARE VARIABLE ULTIMADOC INTEGER;
DECLARE VARIABLE DIVISA VARCHAR(4);
DECLARE VARIABLE ULTIMADIVISA VARCHAR(4);
BEGIN
  /* The lines of one document usually follow each other, and an article's
     movements use few currencies: the registration date and the rate are
     read again only when they change. The causale is joined on
     "M.id_mag || ''" so that the article's index drives the loop. */
  ULTIMADOC = NULL;
  ULTIMADIVISA = NULL;
  DATAREG = NULL;
  CAMBIO = 1;
  FOR SELECT COALESCE(M.colli, 0), COALESCE(M.confezione, 0),
             COALESCE(M.colliomaggio, 0), COALESCE(M.confezioneomaggio, 0),
             COALESCE(C.moltiplicatore, 0), COALESCE(M.UnitarioIE, 0),
             COALESCE(M.Sc1, 0), COALESCE(M.Sc2, 0), COALESCE(M.SC3, 0),
             COALESCE(M.SC4, 0), COALESCE(M.VALOREOMAGGIOIE, 0), M.Seriemag,
             C.des_mag, C.id_mag, C.causale, M.CodiceProdotto, M.serieprima,
             M.Divisa
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag || ''
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
        INTO :COLLI, :CONFEZIONE, :COLLIOMAGGIO, :CONFEZIONEOMAGGIO,
             :MOLTIPLICATORE, :UNITARIOIE, :SC1, :SC2, :SC3, :SC4,
             :VALOREOMAGGIOIE, :SERIEMAG, :DES_MAG, :ID_MAG, :CAUSALE,
             :CODICEPRODOTTO, :SERIEPRIMA, :DIVISA
  DO
  BEGIN
    IF (SERIEPRIMA IS DISTINCT FROM ULTIMADOC) THEN
    BEGIN
      DATAREG = NULL;
      SELECT R.DataReg FROM FATTURE F JOIN REGISTRO R ON R.protocollo = F.protocollo
        WHERE F.serieprima = :SERIEPRIMA INTO :DATAREG;
      ULTIMADOC = SERIEPRIMA;
    END
    IF (DIVISA IS DISTINCT FROM ULTIMADIVISA) THEN
    BEGIN
      CAMBIO = NULL;
      SELECT D.cambio FROM DIVISE D WHERE D.div = :DIVISA INTO :CAMBIO;
      CAMBIO = COALESCE(NULLIF(CAMBIO, 0), 1);
      ULTIMADIVISA = DIVISA;
    END
    SUSPEND;
  END
END^

SET TERM ; ^

COMMIT;
