-- The web shop's order file as read, emptied at every reading: orders, their buyers and their
-- items, linked by Prog (the order's place in the file). Every field is kept as its text.
CREATE TABLE IF NOT EXISTS EComOrd (
    Prog INTEGER, IdOrd TEXT, Data TEXT, Stato TEXT, ModPag TEXT, Trasp TEXT, Commenti TEXT,
    Tracking TEXT, AbTrack TEXT, ComCliente TEXT, Totale TEXT, TotEva TEXT, CFisso TEXT, Spese TEXT,
    PsTot TEXT, Lav TEXT
);
-- The eleven fields the program reads by name first, then the six it carries.
CREATE TABLE IF NOT EXISTS EComCli (
    Prog INTEGER, Cognome TEXT, Nome TEXT, Societa TEXT, Indirizzo TEXT, Cap TEXT, Citta TEXT,
    Prov TEXT, Piva TEXT, Tel TEXT, Fax TEXT, EMail TEXT, Campo12 TEXT, Campo13 TEXT,
    Campo14 TEXT, Campo15 TEXT, Campo16 TEXT, Campo17 TEXT
);
CREATE TABLE IF NOT EXISTS EComDet (
    Prog INTEGER, Id TEXT, Codart TEXT, "Desc" TEXT, Qtaord TEXT, QtaEva TEXT, TotEva TEXT,
    Totale TEXT, Prezzo TEXT, Msg TEXT, Fat TEXT, Status TEXT, Tipo1 TEXT, Tipo2 TEXT, Peso TEXT
);
