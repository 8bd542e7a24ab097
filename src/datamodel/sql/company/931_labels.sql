/*
 * Articles to relabel since a date.
 * MANUTENZIONE (D1): the articles whose till codes (EAN or PLU rows of LISTFOR) or sales prices
 * (LISTCLI; a price update stamps UltVar) changed on or after D1.
 * MODIFICART (D1): those and the articles changed themselves, or in any code row, on or after D1.
 */

SET TERM ^ ;

CREATE PROCEDURE MANUTENZIONE (D1 TIMESTAMP)
RETURNS (ART INTEGER)
AS
BEGIN
  FOR SELECT a.Cod_Art FROM ARTICOLI a
      WHERE EXISTS (SELECT 1 FROM LISTFOR f WHERE f.Cod_Art = a.Cod_Art
                      AND f.TipoCodice IN ('EAN', 'PLU') AND f.UltVar >= :D1)
         OR EXISTS (SELECT 1 FROM LISTCLI c WHERE c.Cod_Art = a.Cod_Art AND c.UltVar >= :D1)
      ORDER BY a.Cod_Art
      INTO :ART
  DO
    SUSPEND;
END^

CREATE PROCEDURE MODIFICART (D1 TIMESTAMP)
RETURNS (ART INTEGER)
AS
BEGIN
  FOR SELECT a.Cod_Art FROM ARTICOLI a
      WHERE a.Ult_Var >= :D1
         OR EXISTS (SELECT 1 FROM LISTFOR f WHERE f.Cod_Art = a.Cod_Art AND f.UltVar >= :D1)
         OR EXISTS (SELECT 1 FROM LISTCLI c WHERE c.Cod_Art = a.Cod_Art AND c.UltVar >= :D1)
      ORDER BY a.Cod_Art
      INTO :ART
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
