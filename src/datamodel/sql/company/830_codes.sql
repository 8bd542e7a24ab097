/*
 * Article codes, departments, document memo repair and the recycle bin of
 * internal notices.
 */

SET TERM ^ ;

/*
 * CODICEBARRE (ART, TIPO) RETURNS (ID_FOR)
 * The code of kind TIPO ("<Standard>", "EAN", "PLU", "Gruppo") of article
 * ART: Id_For of its LISTFOR row of that TipoCodice. Among several rows a
 * code still in use (Eliminato not 'S') comes first, then the newest row
 * (highest Cod_Alt). Rows with an empty code are passed over. An empty
 * text, never null, when the article has no such code.
 */
CREATE PROCEDURE CODICEBARRE (ART INTEGER, TIPO VARCHAR(20))
RETURNS (ID_FOR VARCHAR(20))
AS
BEGIN
  SELECT FIRST 1 Id_For FROM LISTFOR
    WHERE Cod_Art = :ART AND TipoCodice = :TIPO AND TRIM(Id_For) <> ''
    ORDER BY CASE WHEN Eliminato = 'S' THEN 1 ELSE 0 END, Cod_Alt DESC
    INTO :ID_FOR;
  ID_FOR = COALESCE(ID_FOR, '');
END^

/*
 * AGGIUNGICODICE (IDF, CDA, CDL, LTM, FRN, CDV)
 * Records the supplier code IDF of supplier FRN for article CDA: a new
 * LISTFOR row with key Cod_Alt = CDL (taken by the caller from the counter
 * "alternativi"), TipoCodice "<Standard>", Periferica "Manuale", lot
 * minimum LTM (the quantity per package; 1 when it is missing or not
 * above 0), currency CDV, UltVar today, FlagPresente "N", no prices and no
 * discounts. When the supplier already has a row with that code (another
 * workstation added it meanwhile) nothing is written and the key CDL stays
 * unused.
 */
CREATE PROCEDURE AGGIUNGICODICE (IDF VARCHAR(20), CDA INTEGER, CDL INTEGER,
  LTM DOUBLE PRECISION, FRN INTEGER, CDV VARCHAR(4))
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM LISTFOR WHERE Id_For = :IDF AND Cod_For = :FRN)) THEN
    EXIT;
  INSERT INTO LISTFOR (Cod_Alt, Cod_Art, Cod_For, Id_For, TipoCodice,
      Periferica, Manutenzione, FlagPresente, LottoMin, Divisa, UltVar,
      PrezzoIE, PrezzoIC, PrezzoPos, Sconto1, Sconto2, QntOmaggio,
      ScontoSoldiIC, ScontoSoldiIE, Spese)
    VALUES (:CDL, :CDA, :FRN, :IDF, '<Standard>',
      'Manuale', '', 'N',
      CASE WHEN :LTM > 0 THEN :LTM ELSE 1 END, :CDV, CURRENT_DATE,
      0, 0, 0, 0, 0, 0,
      0, 0, 0);
END^

/*
 * NUOVOREPARTO (CREP, DREP, SREP, FREP, IREP) RETURNS (CODE)
 * The department whose code (REPARTI.id_rep) is CREP: CODE is the cod_rep
 * of the first one found (lowest cod_rep), or of a new one created with
 * id_rep CREP, des_rep DREP, SOTTOREPARTO SREP, Famiglia FREP and VAT code
 * cod_iva IREP (the flags CESPITI, ESCLUDI, SPESE at "N"). Texts longer
 * than their columns are refused by the parameters' lengths.
 */
CREATE PROCEDURE NUOVOREPARTO (CREP VARCHAR(8), DREP VARCHAR(25),
  SREP VARCHAR(25), FREP VARCHAR(25), IREP INTEGER)
RETURNS (CODE INTEGER)
AS
BEGIN
  SELECT MIN(cod_rep) FROM REPARTI WHERE id_rep = :CREP INTO :CODE;
  IF (CODE IS NULL) THEN
    INSERT INTO REPARTI (id_rep, des_rep, SOTTOREPARTO, Famiglia, cod_iva,
        CESPITI, ESCLUDI, SPESE)
      VALUES (:CREP, :DREP, :SREP, :FREP, :IREP, 'N', 'N', 'N')
      RETURNING cod_rep INTO :CODE;
END^

/*
 * EANESISTE (EAN, PRO) RETURNS (CE)
 * CE "S" when the EAN code (surrounding blanks ignored) is already the
 * code of an EAN code row (LISTFOR.TipoCodice "EAN") other than the row
 * PRO (its Cod_Alt; a new row not yet posted passes its own new key or 0),
 * of any article; "N" otherwise.
 */
CREATE PROCEDURE EANESISTE (EAN VARCHAR(20), PRO INTEGER)
RETURNS (CE VARCHAR(1))
AS
BEGIN
  CE = 'N';
  IF (EXISTS (SELECT 1 FROM LISTFOR
              WHERE Id_For = TRIM(:EAN) AND TipoCodice = 'EAN'
                AND Cod_Alt IS DISTINCT FROM :PRO)) THEN
    CE = 'S';
END^

/*
 * CORREGGIMEMO (POSIZIONE)
 * Makes the memo of the document whose FATTURE.serieprima is POSIZIONE
 * ready to be appended to: a missing (null) memo becomes an empty text, so
 * that "Memo || text" gives the text instead of null. A memo that holds
 * text is left as it is (the database refuses text that is not valid
 * UTF-8 when it is written, so a stored memo is always readable). Nothing
 * happens for a missing document.
 */
CREATE PROCEDURE CORREGGIMEMO (POSIZIONE INTEGER)
AS
BEGIN
  UPDATE FATTURE SET Memo = ''
    WHERE serieprima = :POSIZIONE AND Memo IS NULL;
END^

/*
 * COMPATTA (LIMITE)
 * Empties the recycle bin of internal notices up to a date: deletes the
 * SEGNALAZIONI rows dated before the day LIMITE (the notice's
 * DataSegnalazione, or when it has none the day it was cut or handled).
 * Rows of the day LIMITE itself stay.
 */
CREATE PROCEDURE COMPATTA (LIMITE TIMESTAMP)
AS
BEGIN
  IF (LIMITE IS NULL) THEN
    EXIT;
  DELETE FROM SEGNALAZIONI
    WHERE COALESCE(DataSegnalazione, DataTaglio, DataLavorazione)
          < CAST(CAST(:LIMITE AS DATE) AS TIMESTAMP);
END^

SET TERM ; ^

COMMIT;
