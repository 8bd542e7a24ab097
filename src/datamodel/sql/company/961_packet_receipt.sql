/*
 * One receiver of update packets at a time, and group packages registered once.
 *
 * RICEZIONE holds one row. A workstation that merges update packets updates
 * it first, in a transaction that stays open until it has merged them; a
 * second workstation meets that lock (transactions do not wait) and merges
 * nothing. A receiver that ends without committing (a crash, a lost
 * connection) releases the row with its transaction.
 *
 * PACCHETTI_RICEVUTI records each group document package registered here,
 * by the SHA-256 of its document table, in the transaction of the stock
 * document it became: a package received again (its files could not be
 * removed, or it was sent twice) is not registered a second time.
 */

CREATE TABLE RICEZIONE (
  ID     INTEGER NOT NULL,
  INIZIO TIMESTAMP,
  CONSTRAINT PK_RICEZIONE PRIMARY KEY (ID)
);

CREATE TABLE PACCHETTI_RICEVUTI (
  IMPRONTA   VARCHAR(64) NOT NULL,
  FILE       VARCHAR(255),
  SERIEPRIMA INTEGER,
  DATA       TIMESTAMP,
  CONSTRAINT PK_PACCHETTI_RICEVUTI PRIMARY KEY (IMPRONTA)
);

COMMIT;

INSERT INTO RICEZIONE (ID) VALUES (1);

COMMIT;
