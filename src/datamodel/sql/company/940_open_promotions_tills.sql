/*
 * A promotion whose calendar period has no end date runs from its start on for the tills and
 * scales too, as it does for the price look-ups and the documents: TRASMETTI takes its table and
 * N-for-M quantity while it runs. Days are compared by date, both ends included.
 */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE TRASMETTI (PRODOTTO INTEGER, LISTINO SMALLINT)
RETURNS (COD VARCHAR(20), TIP VARCHAR(3), RIF INTEGER, ART INTEGER, PER VARCHAR(10),
         POS VARCHAR(1), TAB SMALLINT, NXM DOUBLE PRECISION, SCO VARCHAR(30), DES VARCHAR(40),
         UM VARCHAR(2), CAT VARCHAR(8), IVA INTEGER)
AS
BEGIN
  FOR SELECT l.Id_For, l.TipoCodice, l.Cod_Alt, l.Cod_Art, l.Periferica, l.InPos,
             a.Descriz2, a.Descriz, m.ID_MIS, a.id_sub, r.cod_iva
      FROM LISTFOR l
      JOIN ARTICOLI a ON a.Cod_Art = l.Cod_Art
      LEFT JOIN MISURE m ON m.cod_mis = a.Cod_Mis
      LEFT JOIN REPARTI r ON r.cod_rep = a.Cod_Rep
      WHERE l.Cod_Art = :PRODOTTO AND l.TipoCodice IN ('EAN', 'PLU')
      ORDER BY l.Cod_Alt
      INTO :COD, :TIP, :RIF, :ART, :PER, :POS, :SCO, :DES, :UM, :CAT, :IVA
  DO
  BEGIN
    TAB = 0;
    NXM = 1;
    SELECT FIRST 1 COALESCE(c.Tabella, 0), COALESCE(c.NxM, 1)
    FROM LISTCLI c LEFT JOIN CALENDARI k ON k.Cod_Per = c.Cod_Per
    WHERE c.Cod_Art = :PRODOTTO AND c.Listino = :LISTINO AND (c.Id_For = :COD OR c.Id_For = '')
      AND (c.Cod_Per = 0
           OR (CAST(k.Inizio AS DATE) <= CURRENT_DATE
               AND (k.Fine IS NULL OR CAST(k.Fine AS DATE) >= CURRENT_DATE)))
    ORDER BY c.Cod_Per DESC, c.Id_For DESC
    INTO :TAB, :NXM;
    SUSPEND;
  END
END^

SET TERM ; ^

COMMIT;
