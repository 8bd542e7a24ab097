/*
 * The stock check reads CALCLIS once per article. Joined on a plain
 * M.id_mag, the server may combine the index of the causale with that of
 * the article and walk every movement of each causale on each call; the
 * causale side is kept out of the index choice so that only the article's
 * own movements are read. Same rows and figures as before.
 */

SET TERM ^ ;

ALTER PROCEDURE CALCLIS (COD INTEGER)
RETURNS (RIF INTEGER, GIA DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT D.DEPOSITO, SUM(D.QUANTITA)
      FROM (
        SELECT COALESCE(M.Magazzino, 0) AS DEPOSITO,
               (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
                + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
               * C.moltiplicatore AS QUANTITA
          FROM MAGAZZINO M JOIN CODMAG C ON C.id_mag = M.id_mag || ''
          WHERE M.CodiceArticolo = :COD AND M.Calcola = 'S'
            AND C.moltiplicatore IS NOT NULL
        UNION ALL
        SELECT M.Corrispondente,
               -(COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)
                 + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0))
               * C.moltiplicatore
          FROM MAGAZZINO M JOIN CODMAG C ON C.id_mag = M.id_mag || ''
          WHERE M.CodiceArticolo = :COD AND M.Calcola = 'S'
            AND C.moltiplicatore IS NOT NULL
            AND M.Corrispondente <> 0
            AND M.Corrispondente <> COALESCE(M.Magazzino, 0)
      ) D
      GROUP BY D.DEPOSITO
      INTO :RIF, :GIA
  DO
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
