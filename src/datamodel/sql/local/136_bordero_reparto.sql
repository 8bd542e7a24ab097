-- The loading list keeps each article's department and sub-department codes joined, as the
-- document search writes them, so that a list can be ordered by department code.
ALTER TABLE Bordero ADD COLUMN Id_Rep VARCHAR(30);
