/*
 * Keys the program looks rows up by, kept unique by the database whatever the
 * writer: a supplier's own code, a PLU code, a document's number.
 *
 * A supplier's own code names one article of that supplier.
 *
 * Every look-up by a supplier code (the picker's catalogue choice, the
 * catalogue import, the new supplier code a registration records, a code read
 * from a file for the document's subject) takes the article of the row whose
 * Id_For and Cod_For match. Nothing refused the code on a second article: two
 * workstations typing the same code of the same supplier on two articles both
 * stored it, and the look-ups then found either article. An article may hold
 * the code on more than one row (an offer beside the list price), so the key
 * is held by one row of the article: IDFORUNIVOCO and CODFORUNIVOCO hold the
 * trimmed code and the supplier on the first row of an article with a
 * supplier and a code, null on the others, under a unique constraint (which
 * allows any number of rows where both are null). A row of another article
 * with the same code takes the key too, and is refused. When the row holding
 * the key is deleted or gives up its code, the next row of its article with
 * that code takes the key over.
 *
 * Codes stored on two articles before this script keep working: only the
 * first row of each code and supplier (lowest Cod_Alt) is filled, and an
 * update fills the columns again only when it changes the code, the supplier
 * or the article, so that such a row can still be edited but not given a code
 * the supplier has on another article.
 */

ALTER TABLE LISTFOR ADD IDFORUNIVOCO VARCHAR(20);
ALTER TABLE LISTFOR ADD CODFORUNIVOCO INTEGER;
COMMIT;

UPDATE LISTFOR L SET IDFORUNIVOCO = TRIM(L.Id_For), CODFORUNIVOCO = L.Cod_For
  WHERE L.Cod_For > 0 AND TRIM(COALESCE(L.Id_For, '')) <> ''
    AND NOT EXISTS (SELECT 1 FROM LISTFOR P
                    WHERE P.Cod_For = L.Cod_For AND TRIM(P.Id_For) = TRIM(L.Id_For)
                      AND P.Cod_Alt < L.Cod_Alt);
COMMIT;

ALTER TABLE LISTFOR ADD CONSTRAINT UQ_LISTFOR_FORNITORE UNIQUE (IDFORUNIVOCO, CODFORUNIVOCO);

SET TERM ^ ;

/* An update that keeps the code, the supplier and the article leaves the key
   as the statement gives it: as it was, or as the take-over below sets it. */
CREATE TRIGGER LISTFOR_FORNITORE_UNIVOCO FOR LISTFOR
ACTIVE BEFORE INSERT OR UPDATE POSITION 1
AS
BEGIN
  IF (UPDATING
      AND NEW.Id_For IS NOT DISTINCT FROM OLD.Id_For
      AND NEW.Cod_For IS NOT DISTINCT FROM OLD.Cod_For
      AND NEW.Cod_Art IS NOT DISTINCT FROM OLD.Cod_Art) THEN
    EXIT;
  IF (NEW.Cod_For > 0 AND TRIM(COALESCE(NEW.Id_For, '')) <> ''
      AND NOT EXISTS (SELECT 1 FROM LISTFOR P
                      WHERE P.Cod_Art = NEW.Cod_Art AND P.Cod_For = NEW.Cod_For
                        AND TRIM(P.Id_For) = TRIM(NEW.Id_For) AND P.Cod_Alt <> NEW.Cod_Alt
                        AND P.IDFORUNIVOCO IS NOT NULL)) THEN
  BEGIN
    NEW.IDFORUNIVOCO = TRIM(NEW.Id_For);
    NEW.CODFORUNIVOCO = NEW.Cod_For;
  END
  ELSE
  BEGIN
    NEW.IDFORUNIVOCO = NULL;
    NEW.CODFORUNIVOCO = NULL;
  END
END^

CREATE TRIGGER LISTFOR_FORNITORE_SUBENTRA FOR LISTFOR
ACTIVE AFTER UPDATE OR DELETE POSITION 1
AS
BEGIN
  IF (OLD.IDFORUNIVOCO IS NULL) THEN EXIT;
  IF (UPDATING) THEN
    IF (NEW.IDFORUNIVOCO IS NOT DISTINCT FROM OLD.IDFORUNIVOCO
        AND NEW.CODFORUNIVOCO IS NOT DISTINCT FROM OLD.CODFORUNIVOCO) THEN
      EXIT;
  UPDATE LISTFOR SET IDFORUNIVOCO = OLD.IDFORUNIVOCO, CODFORUNIVOCO = OLD.CODFORUNIVOCO
    WHERE Cod_Alt = (SELECT FIRST 1 P.Cod_Alt FROM LISTFOR P
                     WHERE P.Cod_Art = OLD.Cod_Art AND P.Cod_For = OLD.CODFORUNIVOCO
                       AND TRIM(P.Id_For) = OLD.IDFORUNIVOCO AND P.IDFORUNIVOCO IS NULL
                     ORDER BY P.Cod_Alt);
END^

SET TERM ; ^

/*
 * A PLU code belongs to one code row, as an EAN code does (895): the tills and
 * the barcode reader find the article by it. PLUUNIVOCO holds the trimmed
 * code of a PLU row, null otherwise; codes stored twice before keep it only on
 * their first row.
 */

ALTER TABLE LISTFOR ADD PLUUNIVOCO VARCHAR(20);
COMMIT;

UPDATE LISTFOR L SET PLUUNIVOCO = TRIM(L.Id_For)
  WHERE L.TipoCodice = 'PLU' AND TRIM(COALESCE(L.Id_For, '')) <> ''
    AND NOT EXISTS (SELECT 1 FROM LISTFOR P
                    WHERE P.TipoCodice = 'PLU' AND TRIM(P.Id_For) = TRIM(L.Id_For)
                      AND P.Cod_Alt < L.Cod_Alt);
COMMIT;

ALTER TABLE LISTFOR ADD CONSTRAINT UQ_LISTFOR_PLU UNIQUE (PLUUNIVOCO);

SET TERM ^ ;

CREATE TRIGGER LISTFOR_PLU_UNIVOCO FOR LISTFOR
ACTIVE BEFORE INSERT OR UPDATE POSITION 2
AS
BEGIN
  IF (UPDATING
      AND NEW.Id_For IS NOT DISTINCT FROM OLD.Id_For
      AND NEW.TipoCodice IS NOT DISTINCT FROM OLD.TipoCodice) THEN
    NEW.PLUUNIVOCO = OLD.PLUUNIVOCO;
  ELSE IF (NEW.TipoCodice = 'PLU' AND TRIM(COALESCE(NEW.Id_For, '')) <> '') THEN
    NEW.PLUUNIVOCO = TRIM(NEW.Id_For);
  ELSE
    NEW.PLUUNIVOCO = NULL;
END^

SET TERM ; ^

/*
 * A number the counters give belongs to one document of its model, series
 * and year.
 *
 * The counters never give a number twice, but a series set back in the
 * configuration, or moved forward past a number typed elsewhere, gives again
 * a number a document already has, and the document was stored a second time
 * under it. The registration that numbers a document from its counter claims
 * the number here, in its own transaction: a second claim of the same number
 * is refused by the key, at once or when the first commits. Documents that
 * arrive numbered by others (group files, packets, web orders) claim nothing:
 * their numbers are not this company's series. A claim goes with its
 * document.
 */

CREATE TABLE NUMERIDOCUMENTO (
  DOCUMENTO  VARCHAR(4) NOT NULL,
  SERIE      VARCHAR(1) NOT NULL,
  ANNO       SMALLINT NOT NULL,
  NUMERO     INTEGER NOT NULL,
  SERIEPRIMA INTEGER NOT NULL,
  CONSTRAINT PK_NUMERIDOCUMENTO PRIMARY KEY (DOCUMENTO, SERIE, ANNO, NUMERO),
  CONSTRAINT FK_NUMERIDOCUMENTO_FATTURE FOREIGN KEY (SERIEPRIMA) REFERENCES FATTURE (serieprima)
    ON DELETE CASCADE
);
