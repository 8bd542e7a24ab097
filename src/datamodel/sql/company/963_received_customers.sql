/*
 * Customers received without a code, found again by the sender's key.
 *
 * A customer without a code (a web-shop buyer) travels in an update packet
 * under the sender's key written as "#" and the number: an empty code names
 * nobody, and every such customer would otherwise be one. The receiver keeps
 * that reference beside the customer it became, which keeps no code either,
 * so that the same customer received again, and the registrations booked to
 * it, find that one customer.
 */

CREATE TABLE CLIENTI_RICEVUTI (
  RIFERIMENTO VARCHAR(20) NOT NULL,
  COD_CLI     INTEGER NOT NULL,
  CONSTRAINT PK_CLIENTI_RICEVUTI PRIMARY KEY (RIFERIMENTO)
);

COMMIT;
