-- Registering an order reads its buyer and items by Prog: without these, every order scanned
-- the whole file's rows.
CREATE INDEX IF NOT EXISTS EComOrd_Prog ON EComOrd (Prog);
CREATE INDEX IF NOT EXISTS EComCli_Prog ON EComCli (Prog);
CREATE INDEX IF NOT EXISTS EComDet_Prog ON EComDet (Prog);
