/*
 * The market-research file of a till posting is written after the posting's commit. A posting
 * that stops in between would lose it: the posting keeps the file's name and content with its
 * row (RicercaDati, the bytes as written), and the completion step that finds the sales file
 * posted writes the file from them. Both are cleared once the file is written.
 */

ALTER TABLE VENDUTIREGISTRATI ADD Ricerca VARCHAR(1024), ADD RicercaDati BLOB SUB_TYPE 0;

COMMIT;
