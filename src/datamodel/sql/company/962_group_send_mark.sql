/*
 * The last group send that carried an article.
 *
 * "Invio Aggiornamenti" picks the articles changed since a day; two
 * workstations sending at the same time both picked the same articles and
 * the shops received them in two packets. Each send now writes its own
 * transaction number here, on the condition that the value is still the one
 * its list read: an article another workstation is sending, or sent since
 * the list was read, refuses the second packet.
 */

ALTER TABLE ARTICOLI ADD Ult_Gruppo BIGINT;

COMMIT;
