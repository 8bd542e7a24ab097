/*
 * A document's delivery time is a time of the day, "hh.mm" (the carrier's delivery list selects
 * and prints deliveries by it; ":" is read as the point, as rows written by other programs have
 * it); blank is no time. A document's down payment is not below 0. A model named by a document
 * stays. An article's department exists.
 *
 * At the upgrade: a delivery time that is none ("9", "76.14") is listed in RIGHE_FUORI_REGOLA
 * with its text and cleared, so that the delivery list shows the delivery again (with no time);
 * a negative down payment and an article of a department that does not exist are listed and
 * kept (no amount or department can be guessed), and the integrity audit keeps listing them.
 *
 * A document's model is guarded on the model's side only: documents received from another shop
 * may name a model this company does not have.
 */

INSERT INTO RIGHE_FUORI_REGOLA (Regola, Chiave, Valore, Esito)
  SELECT 'FATTURE.ORATRASPORTO', CAST(f.serieprima AS VARCHAR(40)), f.OraTrasporto,
         'Ora di consegna non valida del documento ' || COALESCE(f.Documento, '') || ' ' ||
         COALESCE(f.NumDoc, 0) || ': cancellata'
  FROM FATTURE f
  WHERE f.OraTrasporto IS NOT NULL
    AND TRIM(REPLACE(REPLACE(REPLACE(f.OraTrasporto, ':', ''), '.', ''), '_', '')) <> ''
    AND NOT (TRIM(f.OraTrasporto) SIMILAR TO '([01][0-9]|2[0-3])[.:][0-5][0-9]');

UPDATE FATTURE f SET f.OraTrasporto = NULL
  WHERE f.OraTrasporto IS NOT NULL
    AND TRIM(REPLACE(REPLACE(REPLACE(f.OraTrasporto, ':', ''), '.', ''), '_', '')) <> ''
    AND NOT (TRIM(f.OraTrasporto) SIMILAR TO '([01][0-9]|2[0-3])[.:][0-5][0-9]');

INSERT INTO RIGHE_FUORI_REGOLA (Regola, Chiave, Valore, Esito)
  SELECT 'FATTURE.ACCONTO', CAST(f.serieprima AS VARCHAR(40)), CAST(f.Acconto AS VARCHAR(40)),
         'Acconto negativo del documento ' || COALESCE(f.Documento, '') || ' ' || COALESCE(f.NumDoc, 0) ||
         ': conservato'
  FROM FATTURE f
  WHERE f.Acconto < 0;

INSERT INTO RIGHE_FUORI_REGOLA (Regola, Chiave, Valore, Esito)
  SELECT 'ARTICOLI.COD_REP', CAST(a.Cod_Art AS VARCHAR(40)), CAST(a.Cod_Rep AS VARCHAR(40)),
         'Articolo ' || COALESCE(a.Id_Art, '') || ' di un reparto inesistente: conservato'
  FROM ARTICOLI a
  WHERE a.Cod_Rep IS NOT NULL AND EXISTS (SELECT 1 FROM REPARTI)
    AND NOT EXISTS (SELECT 1 FROM REPARTI r WHERE r.cod_rep = a.Cod_Rep);

COMMIT;

SET TERM ^ ;

CREATE TRIGGER V2K_REGOLE_FATTURE FOR FATTURE
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  IF ((INSERTING OR NEW.OraTrasporto IS DISTINCT FROM OLD.OraTrasporto) AND NEW.OraTrasporto IS NOT NULL
      AND TRIM(REPLACE(REPLACE(REPLACE(NEW.OraTrasporto, ':', ''), '.', ''), '_', '')) <> ''
      AND NOT (TRIM(NEW.OraTrasporto) SIMILAR TO '([01][0-9]|2[0-3])[.:][0-5][0-9]')) THEN
    EXCEPTION V2K_VALORE_NON_AMMESSO USING ('DOMINIO', 'FATTURE.ORATRASPORTO', NEW.OraTrasporto);
  IF ((INSERTING OR NEW.Acconto IS DISTINCT FROM OLD.Acconto) AND NEW.Acconto < 0) THEN
    EXCEPTION V2K_VALORE_NON_AMMESSO USING ('DOMINIO', 'FATTURE.ACCONTO', NEW.Acconto);
END^

CREATE TRIGGER V2K_IN_USO_MODELLI FOR MODELLI
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM FATTURE WHERE Documento = OLD.CODICE)) THEN
    EXCEPTION V2K_RIFERIMENTO_IN_USO USING ('MODELLI.CODICE', OLD.CODICE, 'FATTURE');
END^

CREATE TRIGGER V2K_REGOLE_ARTICOLI FOR ARTICOLI
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  IF ((INSERTING OR NEW.Cod_Rep IS DISTINCT FROM OLD.Cod_Rep) AND NEW.Cod_Rep IS NOT NULL
      AND EXISTS (SELECT 1 FROM REPARTI)
      AND NOT EXISTS (SELECT 1 FROM REPARTI WHERE cod_rep = NEW.Cod_Rep)) THEN
    EXCEPTION V2K_VALORE_NON_AMMESSO USING ('RIFERIMENTO', 'ARTICOLI.COD_REP', NEW.Cod_Rep);
END^

CREATE TRIGGER V2K_IN_USO_REPARTI FOR REPARTI
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM ARTICOLI WHERE Cod_Rep = OLD.cod_rep)) THEN
    EXCEPTION V2K_RIFERIMENTO_IN_USO USING ('REPARTI.COD_REP', COALESCE(OLD.id_rep, OLD.cod_rep), 'ARTICOLI');
END^

SET TERM ; ^
