/*
 * Named counters and document numbering.
 *
 * Both procedures hand out a value with one UPDATE ... RETURNING on the
 * counter row, so two connections never get the same value: the second
 * UPDATE of the row waits for the first transaction to end (the callers
 * take counters in short transactions of their own, on a connection whose
 * transactions wait on locks for a few seconds). Firebird 3 then reports an
 * update conflict to the waiting statement when the first one committed;
 * the procedures catch it and run the UPDATE again on the version just
 * committed, in the same transaction, so that the workstations queue on the
 * row inside the server. Under such contention a read committed UPDATE can
 * also pass over the row without changing it and without an error, though
 * the row is there, or fail with "no current record for fetch": that is the
 * same conflict, handled the same way. When
 * it keeps happening they raise V2K_CONTATORE_CONTESO, which the callers
 * treat as a conflict. A null counter counts as 0.
 *
 * Counter and series columns are chosen from fixed lists below, never from
 * text assembled into SQL.
 */

CREATE EXCEPTION V2K_CONTATORE_SCONOSCIUTO 'Contatore sconosciuto.';
CREATE EXCEPTION V2K_PUNTATORI_MANCANTE 'Record delle impostazioni (PUNTATORI) mancante.';
CREATE EXCEPTION V2K_SERIE_SCONOSCIUTA 'Serie di numerazione sconosciuta.';
CREATE EXCEPTION V2K_PROGRESSIVO_MANCANTE 'Il progressivo documento non è stato trovato!';
CREATE EXCEPTION V2K_CONTATORE_CONTESO 'Contatore occupato da altri utenti: riprovare.';

COMMIT;

SET TERM ^ ;

/*
 * PUNTATORE (TIPO) RETURNS (VALORE)
 * Adds one to the named counter of the settings record and returns the new
 * value. TIPO is the counter's name in any case: "protocollo", "serieprima",
 * "seriemag", "seriescad", "serieprovv", "articoli", "alternativi",
 * "cod_schema", "barcode" or "distinta" (the PUNTATORI column of that name).
 * The settings record is the PUNTATORI row with the lowest ID. An unknown
 * name raises V2K_CONTATORE_SCONOSCIUTO, a missing settings row
 * V2K_PUNTATORI_MANCANTE; nothing is changed then.
 */
CREATE PROCEDURE PUNTATORE (TIPO VARCHAR(31))
RETURNS (VALORE INTEGER)
AS
DECLARE VARIABLE NOME VARCHAR(31);
DECLARE VARIABLE RIGA INTEGER;
DECLARE VARIABLE TENTATIVO INTEGER;
DECLARE VARIABLE INIZIO TIMESTAMP;
BEGIN
  NOME = LOWER(TRIM(TIPO));
  IF (NOME IS NULL OR NOME NOT IN ('protocollo', 'serieprima', 'seriemag',
      'seriescad', 'serieprovv', 'articoli', 'alternativi', 'cod_schema',
      'barcode', 'distinta')) THEN
    EXCEPTION V2K_CONTATORE_SCONOSCIUTO 'Contatore sconosciuto: ' || COALESCE(TIPO, '');

  /* A conflict or a row passed over: run the UPDATE again, up to a limit
     (every new attempt follows a take of another transaction). A lock
     time-out comes with the words of a conflict; an attempt that waited
     that long met a transaction holding the row, and fails. */
  TENTATIVO = 0;
  WHILE (VALORE IS NULL) DO
  BEGIN
    TENTATIVO = TENTATIVO + 1;
    INIZIO = CAST('NOW' AS TIMESTAMP);
    /* Under contention the row being changed can be missed for a moment by a
       select as well as by the update: only a row missing on every attempt is
       missing. */
    RIGA = NULL;
    SELECT MIN(ID) FROM PUNTATORI INTO :RIGA;
    IF (RIGA IS NOT NULL) THEN
    BEGIN
      IF (NOME = 'protocollo') THEN
        UPDATE PUNTATORI SET Protocollo = COALESCE(Protocollo, 0) + 1
          WHERE ID = :RIGA RETURNING Protocollo INTO :VALORE;
      ELSE IF (NOME = 'serieprima') THEN
        UPDATE PUNTATORI SET Serieprima = COALESCE(Serieprima, 0) + 1
          WHERE ID = :RIGA RETURNING Serieprima INTO :VALORE;
      ELSE IF (NOME = 'seriemag') THEN
        UPDATE PUNTATORI SET Seriemag = COALESCE(Seriemag, 0) + 1
          WHERE ID = :RIGA RETURNING Seriemag INTO :VALORE;
      ELSE IF (NOME = 'seriescad') THEN
        UPDATE PUNTATORI SET Seriescad = COALESCE(Seriescad, 0) + 1
          WHERE ID = :RIGA RETURNING Seriescad INTO :VALORE;
      ELSE IF (NOME = 'serieprovv') THEN
        UPDATE PUNTATORI SET Serieprovv = COALESCE(Serieprovv, 0) + 1
          WHERE ID = :RIGA RETURNING Serieprovv INTO :VALORE;
      ELSE IF (NOME = 'articoli') THEN
        UPDATE PUNTATORI SET Articoli = COALESCE(Articoli, 0) + 1
          WHERE ID = :RIGA RETURNING Articoli INTO :VALORE;
      ELSE IF (NOME = 'alternativi') THEN
        UPDATE PUNTATORI SET Alternativi = COALESCE(Alternativi, 0) + 1
          WHERE ID = :RIGA RETURNING Alternativi INTO :VALORE;
      ELSE IF (NOME = 'cod_schema') THEN
        UPDATE PUNTATORI SET Cod_Schema = COALESCE(Cod_Schema, 0) + 1
          WHERE ID = :RIGA RETURNING Cod_Schema INTO :VALORE;
      ELSE IF (NOME = 'barcode') THEN
        UPDATE PUNTATORI SET Barcode = COALESCE(Barcode, 0) + 1
          WHERE ID = :RIGA RETURNING Barcode INTO :VALORE;
      ELSE
        UPDATE PUNTATORI SET Distinta = COALESCE(Distinta, 0) + 1
          WHERE ID = :RIGA RETURNING Distinta INTO :VALORE;
      WHEN GDSCODE deadlock, GDSCODE no_cur_rec DO
        IF (TENTATIVO >= 100 OR
            DATEDIFF(MILLISECOND FROM INIZIO TO CAST('NOW' AS TIMESTAMP)) >= 1500) THEN
          EXCEPTION;
    END
    IF (VALORE IS NULL AND TENTATIVO >= 100) THEN
    BEGIN
      IF (RIGA IS NULL) THEN
        EXCEPTION V2K_PUNTATORI_MANCANTE;
      EXCEPTION V2K_CONTATORE_CONTESO;
    END
  END
END^

/*
 * PROGRESSIVO (DOCUMENTO, SERIE, MODALITA) RETURNS (VALORE)
 * Document number of the numbering key DOCUMENTO (PROGRESSIVI.TIPO) in the
 * series SERIE, written as its column name "SerieA" .. "SerieE", "SerieZ"
 * in any case; the letter alone is accepted too, and an empty or missing
 * letter ("Serie", "", null) means series A.
 *  - MODALITA "W": adds one to the series and returns the new value, the
 *    number of the document being registered;
 *  - any other MODALITA ("R"): returns the last number given, without
 *    changing anything; 0 when the series is empty or the key has no row,
 *    so a new key proposes number 1.
 * "W" on a key without a row raises V2K_PROGRESSIVO_MANCANTE; an unknown
 * series raises V2K_SERIE_SCONOSCIUTA.
 * The procedure can be executed or selected from: a select gives one row
 * with the column VALORE ("select valore from progressivo(:d, :s, :m)").
 */
CREATE PROCEDURE PROGRESSIVO (DOCUMENTO VARCHAR(20), SERIE VARCHAR(31),
  MODALITA VARCHAR(10))
RETURNS (VALORE INTEGER)
AS
DECLARE VARIABLE LETTERA VARCHAR(31);
DECLARE VARIABLE TENTATIVO INTEGER;
DECLARE VARIABLE INIZIO TIMESTAMP;
BEGIN
  LETTERA = UPPER(TRIM(COALESCE(SERIE, '')));
  IF (LETTERA STARTING WITH 'SERIE') THEN
    LETTERA = TRIM(SUBSTRING(LETTERA FROM 6));
  IF (LETTERA = '') THEN
    LETTERA = 'A';
  IF (LETTERA NOT IN ('A', 'B', 'C', 'D', 'E', 'Z')) THEN
    EXCEPTION V2K_SERIE_SCONOSCIUTA 'Serie di numerazione sconosciuta: ' || COALESCE(SERIE, '');

  IF (UPPER(TRIM(COALESCE(MODALITA, ''))) = 'W') THEN
  BEGIN
    /* As in PUNTATORE: a conflict or a row passed over runs the UPDATE
       again. */
    TENTATIVO = 0;
    WHILE (VALORE IS NULL) DO
    BEGIN
      TENTATIVO = TENTATIVO + 1;
      INIZIO = CAST('NOW' AS TIMESTAMP);
      BEGIN
        IF (LETTERA = 'A') THEN
          UPDATE PROGRESSIVI SET SERIEA = COALESCE(SERIEA, 0) + 1
            WHERE TIPO = :DOCUMENTO RETURNING SERIEA INTO :VALORE;
        ELSE IF (LETTERA = 'B') THEN
          UPDATE PROGRESSIVI SET SERIEB = COALESCE(SERIEB, 0) + 1
            WHERE TIPO = :DOCUMENTO RETURNING SERIEB INTO :VALORE;
        ELSE IF (LETTERA = 'C') THEN
          UPDATE PROGRESSIVI SET SERIEC = COALESCE(SERIEC, 0) + 1
            WHERE TIPO = :DOCUMENTO RETURNING SERIEC INTO :VALORE;
        ELSE IF (LETTERA = 'D') THEN
          UPDATE PROGRESSIVI SET SERIED = COALESCE(SERIED, 0) + 1
            WHERE TIPO = :DOCUMENTO RETURNING SERIED INTO :VALORE;
        ELSE IF (LETTERA = 'E') THEN
          UPDATE PROGRESSIVI SET SERIEE = COALESCE(SERIEE, 0) + 1
            WHERE TIPO = :DOCUMENTO RETURNING SERIEE INTO :VALORE;
        ELSE
          UPDATE PROGRESSIVI SET SERIEZ = COALESCE(SERIEZ, 0) + 1
            WHERE TIPO = :DOCUMENTO RETURNING SERIEZ INTO :VALORE;
        WHEN GDSCODE deadlock, GDSCODE no_cur_rec DO
          IF (TENTATIVO >= 100 OR
              DATEDIFF(MILLISECOND FROM INIZIO TO CAST('NOW' AS TIMESTAMP)) >= 1500) THEN
            EXCEPTION;
      END
      /* As in PUNTATORE: only a row missing on every attempt is missing. */
      IF (VALORE IS NULL AND TENTATIVO >= 100) THEN
      BEGIN
        IF (NOT EXISTS (SELECT 1 FROM PROGRESSIVI WHERE TIPO = :DOCUMENTO)) THEN
          EXCEPTION V2K_PROGRESSIVO_MANCANTE;
        EXCEPTION V2K_CONTATORE_CONTESO;
      END
    END
  END
  ELSE
  BEGIN
    SELECT CASE :LETTERA
             WHEN 'A' THEN SERIEA WHEN 'B' THEN SERIEB WHEN 'C' THEN SERIEC
             WHEN 'D' THEN SERIED WHEN 'E' THEN SERIEE ELSE SERIEZ END
      FROM PROGRESSIVI WHERE TIPO = :DOCUMENTO
      INTO :VALORE;
    VALORE = COALESCE(VALORE, 0);
  END

  -- one row for a select; an EXECUTE PROCEDURE returns the same value
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
