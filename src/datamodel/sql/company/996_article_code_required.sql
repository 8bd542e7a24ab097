-- An article's code (Id_Art) is required: an article stored without one could not be found by
-- code at all. Articles that an earlier version let through without a code take the number the
-- article counter gave them (Cod_Art), as the packets' receipt codes an article when the
-- company makes no codes of its own; the user can change it in the article form.
UPDATE ARTICOLI SET Id_Art = CAST(Cod_Art AS VARCHAR(20)) WHERE Id_Art IS NULL OR TRIM(Id_Art) = '';

COMMIT;

ALTER TABLE ARTICOLI ALTER Id_Art SET NOT NULL;

COMMIT;
