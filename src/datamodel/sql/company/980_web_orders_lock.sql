/*
 * Web-shop orders are registered by one run at a time in a company: the run
 * takes this row in its own transaction before it writes anything and holds
 * it until it commits or rolls back. A second workstation that starts a run
 * meanwhile meets the lock at once (transactions do not wait) and is told so,
 * having written nothing; once the first run has committed, the second finds
 * its documents and customers and registers none of them again.
 */
CREATE TABLE LAVORAZIONEWEB (
  ID     INTEGER NOT NULL,
  INIZIO TIMESTAMP,
  CONSTRAINT PK_LAVORAZIONEWEB PRIMARY KEY (ID)
);

COMMIT;

INSERT INTO LAVORAZIONEWEB (ID) VALUES (1);
