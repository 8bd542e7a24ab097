/*
 * The queue of article-code changes for the tills (EAN codes) and the scales (PLU numbers).
 * REGISTROVARIAZIONI appends one waiting change; DATATX and ORATX hold the time it was queued
 * until TRASMESSO stamps the time it was sent. TRASMETTI gives, for an article and a sale price
 * list, what the devices must know of each of its EAN and PLU codes. PULISCIMANUT deletes one
 * sent batch.
 */

SET TERM ^ ;

CREATE PROCEDURE REGISTROVARIAZIONI (
  P0 VARCHAR(20), P1 VARCHAR(1), P2 TIMESTAMP, P3 VARCHAR(12), P4 VARCHAR(20), P5 VARCHAR(3),
  P6 INTEGER, P7 INTEGER, P8 VARCHAR(1), P9 SMALLINT, P10 INTEGER, P11 VARCHAR(30),
  P12 VARCHAR(40), P13 DOUBLE PRECISION, P14 VARCHAR(2), P15 VARCHAR(8), P16 VARCHAR(4),
  P17 SMALLINT, P18 SMALLINT, P19 VARCHAR(2))
AS
BEGIN
  INSERT INTO VARIAZIONI (StatoTx, DATATX, ORATX, Codice, Tipo, COD_ALT, Cod_Art, Azione,
                          Tabella, NXM, Scontrino, Descrizione, Prezzo, UM, CAT, DIVISA, Iva,
                          REPARTO, PROMOZIONE)
  VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15,
          :P16, :P17, :P18, CASE WHEN :P19 = 'SI' THEN 'S' ELSE 'N' END);
END^

CREATE PROCEDURE TRASMESSO (ORA VARCHAR(12), DATA TIMESTAMP, DEST VARCHAR(3))
AS
BEGIN
  UPDATE VARIAZIONI SET StatoTx = 'S', DATATX = :DATA, ORATX = :ORA
  WHERE StatoTx = 'N' AND Tipo = :DEST;
END^

CREATE PROCEDURE PULISCIMANUT (DAT TIMESTAMP, ORA VARCHAR(12), TIP VARCHAR(3))
AS
BEGIN
  DELETE FROM VARIAZIONI
  WHERE StatoTx = 'S' AND DATATX = :DAT AND ORATX = :ORA AND Tipo = :TIP;
END^

/*
 * The promotion table and N-for-M quantity come from the article's row of the price list that
 * holds today: a running promotion before the standing price, a row of the code before the row
 * of every code. The receipt text is the article's second description, the category its
 * subfamily, the VAT code that of its department.
 */
CREATE PROCEDURE TRASMETTI (PRODOTTO INTEGER, LISTINO SMALLINT)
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
      AND (c.Cod_Per = 0 OR (k.Inizio <= CURRENT_DATE AND k.Fine >= CURRENT_DATE))
    ORDER BY c.Cod_Per DESC, c.Id_For DESC
    INTO :TAB, :NXM;
    SUSPEND;
  END
END^

SET TERM ; ^

COMMIT;
