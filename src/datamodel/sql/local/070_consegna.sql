-- Committed-order lines whose article is in stock now (local store): one
-- row per order line, with the customer, the stock and the customer's
-- balance when it is in credit. The deliverable-orders report empties and
-- fills it on each run and prints it.

CREATE TABLE IF NOT EXISTS Consegna (
    Id_Art                       VARCHAR(20),
    Descriz                      VARCHAR(40),
    Richiesta                    DOUBLE,
    Nominativo                   VARCHAR(50),
    Telefono                     VARCHAR(15),
    DataDoc                      DATE,
    Id_For                       VARCHAR(20),
    Giacenza                     DOUBLE,
    Saldo                        DOUBLE,
    Scheda                       VARCHAR(10)
);
