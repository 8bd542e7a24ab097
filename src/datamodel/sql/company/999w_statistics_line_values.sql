/*
 * The values of the sales and purchase statistics in the company currency.
 *
 * SETTMOV, MESEMOV, ANNOMOV (sales by week, month and year) and SETTACQF
 * (purchases from one supplier) keep their rows and quantities; a line's
 * value becomes what the document charges for it, as the profitability of
 * sales and MOVVEN read it:
 *   - the net value without VAT (colli x confezione x UnitarioIE less the
 *     four discounts) less the value discount VALOREOMAGGIOIE,
 *   - converted from the line's currency at its rate (DIVISE.cambio, 1 when
 *     it has none) into the company currency (CAMBIOAZIENDA),
 *   - 0 for a line whose VAT code is a free-goods code (IVA.Omaggio 'S'):
 *     its goods count in the quantity only,
 * times the moltiplicatore of its causale.
 */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE SETTMOV (ART INTEGER)
RETURNS (ANNO INTEGER, RIF INTEGER, MAGAZZINO INTEGER,
  QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  CAMBIO = COALESCE(NULLIF(CAMBIO, 0), 1);
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc),
             CAST(DATETOSTR(F.DataDoc, '%W') AS INTEGER), M.Magazzino,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             CASE WHEN I.Omaggio = 'S' THEN 0 ELSE
               ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
                 * COALESCE(M.UnitarioIE, 0)
                 * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
                 * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
                - COALESCE(M.VALOREOMAGGIOIE, 0))
               * COALESCE(NULLIF(D.cambio, 0), 1) / :CAMBIO END
             * C.moltiplicatore
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN IVA I ON I.cod_iva = M.Cod_Iva
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Vendita'
          AND F.DataDoc IS NOT NULL
        INTO :ANNO, :RIF, :MAGAZZINO, :QUANTITA, :VALORE
  DO
    SUSPEND;
END^

CREATE OR ALTER PROCEDURE MESEMOV (ART INTEGER)
RETURNS (ANNO INTEGER, RIF INTEGER, MAGAZZINO INTEGER,
  QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  CAMBIO = COALESCE(NULLIF(CAMBIO, 0), 1);
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc), EXTRACT(MONTH FROM F.DataDoc),
             M.Magazzino,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             CASE WHEN I.Omaggio = 'S' THEN 0 ELSE
               ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
                 * COALESCE(M.UnitarioIE, 0)
                 * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
                 * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
                - COALESCE(M.VALOREOMAGGIOIE, 0))
               * COALESCE(NULLIF(D.cambio, 0), 1) / :CAMBIO END
             * C.moltiplicatore
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN IVA I ON I.cod_iva = M.Cod_Iva
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Vendita'
          AND F.DataDoc IS NOT NULL
        INTO :ANNO, :RIF, :MAGAZZINO, :QUANTITA, :VALORE
  DO
    SUSPEND;
END^

CREATE OR ALTER PROCEDURE ANNOMOV (ART INTEGER)
RETURNS (ANNO INTEGER, RIF INTEGER, MAGAZZINO INTEGER,
  QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  CAMBIO = COALESCE(NULLIF(CAMBIO, 0), 1);
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc), 0, M.Magazzino,
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             CASE WHEN I.Omaggio = 'S' THEN 0 ELSE
               ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
                 * COALESCE(M.UnitarioIE, 0)
                 * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
                 * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
                - COALESCE(M.VALOREOMAGGIOIE, 0))
               * COALESCE(NULLIF(D.cambio, 0), 1) / :CAMBIO END
             * C.moltiplicatore
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN IVA I ON I.cod_iva = M.Cod_Iva
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Vendita'
        INTO :ANNO, :RIF, :MAGAZZINO, :QUANTITA, :VALORE
  DO
    SUSPEND;
END^

CREATE OR ALTER PROCEDURE SETTACQF (ART INTEGER, FORN INTEGER)
RETURNS (ANNO INTEGER, QUANTITA DOUBLE PRECISION, VALORE DOUBLE PRECISION)
AS
DECLARE VARIABLE CAMBIO DOUBLE PRECISION;
BEGIN
  EXECUTE PROCEDURE CAMBIOAZIENDA RETURNING_VALUES :CAMBIO;
  CAMBIO = COALESCE(NULLIF(CAMBIO, 0), 1);
  FOR SELECT EXTRACT(YEAR FROM F.DataDoc),
             (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
              + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
             * C.moltiplicatore,
             CASE WHEN I.Omaggio = 'S' THEN 0 ELSE
               ((COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
                 * COALESCE(M.UnitarioIE, 0)
                 * (1 - COALESCE(M.Sc1, 0) / 100) * (1 - COALESCE(M.Sc2, 0) / 100)
                 * (1 - COALESCE(M.SC3, 0) / 100) * (1 - COALESCE(M.SC4, 0) / 100))
                - COALESCE(M.VALOREOMAGGIOIE, 0))
               * COALESCE(NULLIF(D.cambio, 0), 1) / :CAMBIO END
             * C.moltiplicatore
        FROM MAGAZZINO M
          JOIN CODMAG C ON C.id_mag = M.id_mag
          JOIN FATTURE F ON F.serieprima = M.serieprima
          LEFT JOIN IVA I ON I.cod_iva = M.Cod_Iva
          LEFT JOIN DIVISE D ON D.div = M.Divisa
        WHERE M.CodiceArticolo = :ART
          AND M.Calcola = 'S'
          AND C.causale = 'Acquisto'
          AND F.codice = :FORN
        INTO :ANNO, :QUANTITA, :VALORE
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
