-- The catch or production zones offered for a batch's zone. The program only reads the list.
CREATE TABLE IF NOT EXISTS ZonaCatt (
    Zona                         VARCHAR(40) PRIMARY KEY
);
