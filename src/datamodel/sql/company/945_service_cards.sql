/*
 * Service cards: the schematic positions of parts are kept per part and
 * appliance model (the card writes and finds them by Cod_Art and Modello), and
 * the procedures that the card form and the card search run on the server.
 *
 * BOARD is rebuilt under the new key: Modello becomes part of the key (an
 * empty text where none was given), PcBoard a plain column. Rows that the old
 * key kept apart but the new one joins keep one board and position each.
 */

CREATE TABLE BOARD_PRIMA (
    Cod_Art                      INTEGER NOT NULL,
    Modello                      VARCHAR(12),
    PcBoard                      VARCHAR(15),
    Posizione                    VARCHAR(15)
);
COMMIT;

INSERT INTO BOARD_PRIMA (Cod_Art, Modello, PcBoard, Posizione)
  SELECT Cod_Art, Modello, PcBoard, Posizione FROM BOARD;
COMMIT;

DROP TABLE BOARD;
COMMIT;

CREATE TABLE BOARD (
    Cod_Art                      INTEGER NOT NULL,
    Modello                      VARCHAR(12) DEFAULT '' NOT NULL,
    PcBoard                      VARCHAR(15),
    Posizione                    VARCHAR(15),
    CONSTRAINT PK_BOARD PRIMARY KEY (Cod_Art, Modello)
);
COMMIT;

INSERT INTO BOARD (Cod_Art, Modello, PcBoard, Posizione)
  SELECT Cod_Art, COALESCE(Modello, ''), MAX(PcBoard), MAX(Posizione)
    FROM BOARD_PRIMA GROUP BY Cod_Art, COALESCE(Modello, '');
COMMIT;

DROP TABLE BOARD_PRIMA;
COMMIT;

CREATE INDEX IX_DETTSCHEDE_SERIEMAG ON DETTSCHEDE (Seriemag);

SET TERM ^ ;

/*
 * TAGLIADETTAGLIO (MAG, PROT)
 * A part line deleted from the card PROT: removes its stock line MAG (the
 * stock follows through the MAGAZZINO triggers) and its part details.
 */
CREATE PROCEDURE TAGLIADETTAGLIO (MAG INTEGER, PROT INTEGER)
AS
BEGIN
  DELETE FROM MAGAZZINO WHERE Seriemag = :MAG;
  DELETE FROM DETTSCHEDE WHERE serieprima = :PROT AND Seriemag = :MAG;
END^

/*
 * ELIMINASCHEDA (ANN, NUM, SERIE)
 * Deletes the card SERIE and its part details; ANN and NUM name it for the
 * caller's records. Its documents are deleted by the caller.
 */
CREATE PROCEDURE ELIMINASCHEDA (ANN INTEGER, NUM INTEGER, SERIE INTEGER)
AS
BEGIN
  DELETE FROM DETTSCHEDE WHERE serieprima = :SERIE;
  DELETE FROM SCHEDE WHERE Serieprima = :SERIE;
END^

/*
 * CONTROLLADETTAGLIO (PROT)
 * Called when a part line leaves the card document PROT for the other one.
 * The document stays as it is; the card relies on no result.
 */
CREATE PROCEDURE CONTROLLADETTAGLIO (PROT INTEGER)
AS
BEGIN
  EXIT;
END^

SET TERM ; ^

COMMIT;
