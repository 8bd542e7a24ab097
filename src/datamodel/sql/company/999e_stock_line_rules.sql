/*
 * A stock line names its causale, which must exist (the stock moves by the causale's multiplier:
 * a line without one moves nothing), a deposit that exists (0 or none is no deposit chosen: the
 * lines of a workstation whose reference deposit is not set), and an article that exists (0 or
 * none is a line of free text).
 *
 * Rows already breaking these rules are listed in RIGHE_FUORI_REGOLA and kept as they are: no
 * causale, deposit or article can be guessed for them. The integrity audit keeps listing them
 * until the clerk mends them (the document opened again and registered) or deletes them.
 */

INSERT INTO RIGHE_FUORI_REGOLA (Regola, Chiave, Valore, Esito)
  SELECT 'MAGAZZINO.ID_MAG', CAST(m.Seriemag AS VARCHAR(40)), m.id_mag,
         'Riga di magazzino del documento ' || COALESCE(m.serieprima, 0) || ' senza causale valida: conservata'
  FROM MAGAZZINO m
  WHERE EXISTS (SELECT 1 FROM CODMAG)
    AND (m.id_mag IS NULL OR TRIM(m.id_mag) = '' OR NOT EXISTS (SELECT 1 FROM CODMAG c WHERE c.id_mag = m.id_mag));

INSERT INTO RIGHE_FUORI_REGOLA (Regola, Chiave, Valore, Esito)
  SELECT 'MAGAZZINO.MAGAZZINO', CAST(m.Seriemag AS VARCHAR(40)), CAST(m.Magazzino AS VARCHAR(40)),
         'Riga di magazzino del documento ' || COALESCE(m.serieprima, 0) || ' su un deposito inesistente: conservata'
  FROM MAGAZZINO m
  WHERE m.Magazzino IS NOT NULL AND m.Magazzino <> 0 AND EXISTS (SELECT 1 FROM DEPOSITI)
    AND NOT EXISTS (SELECT 1 FROM DEPOSITI d WHERE d.num_mag = m.Magazzino);

INSERT INTO RIGHE_FUORI_REGOLA (Regola, Chiave, Valore, Esito)
  SELECT 'MAGAZZINO.CODICEARTICOLO', CAST(m.Seriemag AS VARCHAR(40)), CAST(m.CodiceArticolo AS VARCHAR(40)),
         'Riga di magazzino del documento ' || COALESCE(m.serieprima, 0) || ' di un articolo inesistente: conservata'
  FROM MAGAZZINO m
  WHERE m.CodiceArticolo IS NOT NULL AND m.CodiceArticolo <> 0 AND EXISTS (SELECT 1 FROM ARTICOLI)
    AND NOT EXISTS (SELECT 1 FROM ARTICOLI a WHERE a.Cod_Art = m.CodiceArticolo);

COMMIT;

SET TERM ^ ;

CREATE TRIGGER V2K_REGOLE_MAGAZZINO FOR MAGAZZINO
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  IF ((INSERTING OR NEW.id_mag IS DISTINCT FROM OLD.id_mag) AND EXISTS (SELECT 1 FROM CODMAG)) THEN
  BEGIN
    IF (NEW.id_mag IS NULL OR TRIM(NEW.id_mag) = '') THEN
      EXCEPTION V2K_VALORE_NON_AMMESSO USING ('OBBLIGATORIO', 'MAGAZZINO.ID_MAG', '');
    IF (NOT EXISTS (SELECT 1 FROM CODMAG WHERE id_mag = NEW.id_mag)) THEN
      EXCEPTION V2K_VALORE_NON_AMMESSO USING ('RIFERIMENTO', 'MAGAZZINO.ID_MAG', NEW.id_mag);
  END
  IF ((INSERTING OR NEW.Magazzino IS DISTINCT FROM OLD.Magazzino) AND NEW.Magazzino IS NOT NULL
      AND NEW.Magazzino <> 0 AND EXISTS (SELECT 1 FROM DEPOSITI)
      AND NOT EXISTS (SELECT 1 FROM DEPOSITI WHERE num_mag = NEW.Magazzino)) THEN
    EXCEPTION V2K_VALORE_NON_AMMESSO USING ('RIFERIMENTO', 'MAGAZZINO.MAGAZZINO', NEW.Magazzino);
  IF ((INSERTING OR NEW.CodiceArticolo IS DISTINCT FROM OLD.CodiceArticolo)
      AND NEW.CodiceArticolo IS NOT NULL AND NEW.CodiceArticolo <> 0 AND EXISTS (SELECT 1 FROM ARTICOLI)
      AND NOT EXISTS (SELECT 1 FROM ARTICOLI WHERE Cod_Art = NEW.CodiceArticolo)) THEN
    EXCEPTION V2K_VALORE_NON_AMMESSO USING ('RIFERIMENTO', 'MAGAZZINO.CODICEARTICOLO', NEW.CodiceArticolo);
END^

-- A causale, deposit or article named by a stock line stays.
CREATE TRIGGER V2K_IN_USO_CODMAG FOR CODMAG
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM MAGAZZINO WHERE id_mag = OLD.id_mag)) THEN
    EXCEPTION V2K_RIFERIMENTO_IN_USO USING ('CODMAG.ID_MAG', OLD.id_mag, 'MAGAZZINO');
END^

CREATE TRIGGER V2K_IN_USO_DEPOSITI FOR DEPOSITI
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM MAGAZZINO WHERE Magazzino = OLD.num_mag)) THEN
    EXCEPTION V2K_RIFERIMENTO_IN_USO USING ('DEPOSITI.NUM_MAG', OLD.num_mag, 'MAGAZZINO');
END^

CREATE TRIGGER V2K_IN_USO_ARTICOLI FOR ARTICOLI
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM MAGAZZINO WHERE CodiceArticolo = OLD.Cod_Art)) THEN
    EXCEPTION V2K_RIFERIMENTO_IN_USO USING ('ARTICOLI.COD_ART', COALESCE(OLD.Id_Art, OLD.Cod_Art), 'MAGAZZINO');
END^

SET TERM ; ^
