-- The delivery notes a summarised deferred invoice merged into a line besides the one its
-- SerieFat names ("31,32"): kept with the line, so that they follow it through a model change and
-- are marked as invoiced when the line is registered.
ALTER TABLE DocMov ADD COLUMN BolleUnite VARCHAR(200);
