-- The customers list of the loading lists prints each customer's code, the date and the
-- reference of its document beside the name and address.
ALTER TABLE txcli ADD COLUMN Id_Cli VARCHAR(10);
ALTER TABLE txcli ADD COLUMN Validita DATE;
ALTER TABLE txcli ADD COLUMN Estremi VARCHAR(60);
