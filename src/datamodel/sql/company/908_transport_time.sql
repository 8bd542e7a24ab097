-- Times of transport are kept as the document form's mask writes them ("12.15"). The form's
-- proposal for a new document was once written "22:17", which the carrier's delivery list, reading
-- times as text, never found between two typed times: those rows take the one spelling.
UPDATE FATTURE SET ORATRASPORTO = REPLACE(ORATRASPORTO, ':', '.') WHERE ORATRASPORTO LIKE '__:__';

COMMIT;
