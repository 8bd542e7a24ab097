-- The sort of a received order file shares Consegna with the deliverable-orders report: the
-- sort key goes in Descriz, the first 90 characters of the line in Note (the second key) and
-- the whole line, unchanged, in Riga.
ALTER TABLE Consegna ADD COLUMN Note VARCHAR(90);
ALTER TABLE Consegna ADD COLUMN Riga TEXT;
