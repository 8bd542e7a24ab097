/*
 * Several named counters taken at once.
 *
 * A registration needs one "protocollo", one "serieprima" per journal line,
 * one "seriescad" per due date, one "serieprovv" per commission row and one
 * "seriemag" per stock line. Taking each with PUNTATORE costs one committed
 * transaction of the settings connection per value; this procedure takes
 * them all with one UPDATE of the settings record, so the caller commits
 * once.
 *
 * Each counter keeps the meaning it has in PUNTATORE: it grows by one per
 * value handed out, a null counter counts as 0, and two callers never get
 * the same value. A block of N values of a counter is the N consecutive
 * values that N calls of PUNTATORE in a row would have given.
 *
 * Conflicts are handled as in PUNTATORE (800_counters.sql): the UPDATE runs
 * again on the version just committed, up to a limit, and then raises
 * V2K_CONTATORE_CONTESO, which the callers treat as a conflict.
 */

CREATE EXCEPTION V2K_BLOCCO_NON_VALIDO 'Numero di valori richiesti non valido.';

COMMIT;

SET TERM ^ ;

/*
 * PRENDIPUNTATORI (PROTOCOLLI, SERIEPRIMA, SERIEMAG, SERIESCAD, SERIEPROVV)
 *   RETURNS (PRIMO_PROTOCOLLO, PRIMO_SERIEPRIMA, PRIMO_SERIEMAG,
 *            PRIMO_SERIESCAD, PRIMO_SERIEPROVV)
 * Each input is how many values of that counter (the PUNTATORI column of the
 * same name) to take; null counts as 0. Each output is the first value of the
 * block taken (the values are PRIMO_x .. PRIMO_x + count - 1), or null when
 * no value of that counter was asked for; such a counter is not changed.
 * A negative count raises V2K_BLOCCO_NON_VALIDO, a missing settings row
 * V2K_PUNTATORI_MANCANTE; nothing is changed then.
 */
CREATE PROCEDURE PRENDIPUNTATORI (PROTOCOLLI INTEGER, SERIEPRIMA INTEGER,
  SERIEMAG INTEGER, SERIESCAD INTEGER, SERIEPROVV INTEGER)
RETURNS (PRIMO_PROTOCOLLO INTEGER, PRIMO_SERIEPRIMA INTEGER,
  PRIMO_SERIEMAG INTEGER, PRIMO_SERIESCAD INTEGER, PRIMO_SERIEPROVV INTEGER)
AS
DECLARE VARIABLE N_PROTOCOLLO INTEGER;
DECLARE VARIABLE N_SERIEPRIMA INTEGER;
DECLARE VARIABLE N_SERIEMAG INTEGER;
DECLARE VARIABLE N_SERIESCAD INTEGER;
DECLARE VARIABLE N_SERIEPROVV INTEGER;
DECLARE VARIABLE U_PROTOCOLLO INTEGER;
DECLARE VARIABLE U_SERIEPRIMA INTEGER;
DECLARE VARIABLE U_SERIEMAG INTEGER;
DECLARE VARIABLE U_SERIESCAD INTEGER;
DECLARE VARIABLE U_SERIEPROVV INTEGER;
DECLARE VARIABLE RIGA INTEGER;
DECLARE VARIABLE PRESO SMALLINT;
DECLARE VARIABLE TENTATIVO INTEGER;
DECLARE VARIABLE INIZIO TIMESTAMP;
BEGIN
  N_PROTOCOLLO = COALESCE(PROTOCOLLI, 0);
  N_SERIEPRIMA = COALESCE(SERIEPRIMA, 0);
  N_SERIEMAG = COALESCE(SERIEMAG, 0);
  N_SERIESCAD = COALESCE(SERIESCAD, 0);
  N_SERIEPROVV = COALESCE(SERIEPROVV, 0);
  IF (N_PROTOCOLLO < 0 OR N_SERIEPRIMA < 0 OR N_SERIEMAG < 0 OR
      N_SERIESCAD < 0 OR N_SERIEPROVV < 0) THEN
    EXCEPTION V2K_BLOCCO_NON_VALIDO;

  IF (N_PROTOCOLLO + N_SERIEPRIMA + N_SERIEMAG + N_SERIESCAD + N_SERIEPROVV > 0) THEN
  BEGIN
    /* The same loop as PUNTATORE: a conflict or a row passed over runs the
       UPDATE again; a wait as long as a lock time-out fails. */
    PRESO = 0;
    TENTATIVO = 0;
    WHILE (PRESO = 0) DO
    BEGIN
      TENTATIVO = TENTATIVO + 1;
      INIZIO = CAST('NOW' AS TIMESTAMP);
      RIGA = NULL;
      SELECT MIN(ID) FROM PUNTATORI INTO :RIGA;
      IF (RIGA IS NOT NULL) THEN
      BEGIN
        /* A counter asked for nothing is written back unchanged (a null stays
           null), so that one UPDATE serves every combination. */
        UPDATE PUNTATORI SET
            Protocollo = IIF(:N_PROTOCOLLO = 0, Protocollo,
                             COALESCE(Protocollo, 0) + :N_PROTOCOLLO),
            Serieprima = IIF(:N_SERIEPRIMA = 0, Serieprima,
                             COALESCE(Serieprima, 0) + :N_SERIEPRIMA),
            Seriemag = IIF(:N_SERIEMAG = 0, Seriemag,
                           COALESCE(Seriemag, 0) + :N_SERIEMAG),
            Seriescad = IIF(:N_SERIESCAD = 0, Seriescad,
                            COALESCE(Seriescad, 0) + :N_SERIESCAD),
            Serieprovv = IIF(:N_SERIEPROVV = 0, Serieprovv,
                             COALESCE(Serieprovv, 0) + :N_SERIEPROVV)
          WHERE ID = :RIGA
          RETURNING COALESCE(Protocollo, 0), COALESCE(Serieprima, 0),
                    COALESCE(Seriemag, 0), COALESCE(Seriescad, 0),
                    COALESCE(Serieprovv, 0), 1
          INTO :U_PROTOCOLLO, :U_SERIEPRIMA, :U_SERIEMAG, :U_SERIESCAD,
               :U_SERIEPROVV, :PRESO;
        PRESO = COALESCE(PRESO, 0);
        WHEN GDSCODE deadlock, GDSCODE no_cur_rec DO
          IF (TENTATIVO >= 100 OR
              DATEDIFF(MILLISECOND FROM INIZIO TO CAST('NOW' AS TIMESTAMP)) >= 1500) THEN
            EXCEPTION;
      END
      IF (PRESO = 0 AND TENTATIVO >= 100) THEN
      BEGIN
        IF (RIGA IS NULL) THEN
          EXCEPTION V2K_PUNTATORI_MANCANTE;
        EXCEPTION V2K_CONTATORE_CONTESO;
      END
    END
    IF (N_PROTOCOLLO > 0) THEN PRIMO_PROTOCOLLO = U_PROTOCOLLO - N_PROTOCOLLO + 1;
    IF (N_SERIEPRIMA > 0) THEN PRIMO_SERIEPRIMA = U_SERIEPRIMA - N_SERIEPRIMA + 1;
    IF (N_SERIEMAG > 0) THEN PRIMO_SERIEMAG = U_SERIEMAG - N_SERIEMAG + 1;
    IF (N_SERIESCAD > 0) THEN PRIMO_SERIESCAD = U_SERIESCAD - N_SERIESCAD + 1;
    IF (N_SERIEPROVV > 0) THEN PRIMO_SERIEPROVV = U_SERIEPROVV - N_SERIEPROVV + 1;
  END
END^

SET TERM ; ^

COMMIT;
