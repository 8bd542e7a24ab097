#pragma once

#include <QStringList>

#include <optional>

class TDati;

// The data of the deliverable committed orders (report codes 67 and 71): the local table
// Consegna filled with the committed-order lines whose article is in stock now.
namespace printing {

// The order-line query (select, from, where, order by): lines of committed orders
// ("Impegnativo") with their article, customer, supplier code and journal account, ordered by
// article code. With `unDocumento` only the articles of one document count: the where line binds
// its key as :Serieprima.
QStringList ConsegnaSql(bool unDocumento);

// Empties Consegna and fills it, with the hourglass cursor, from the committed-order lines:
// stock by TDati::Giacenza (rows whose article has no stock above 0 are left out), the
// customer's balance from the procedure scheda only when it is above 0, and with service
// management ("GestioneAssistenza") the service card of the order as Numero + "-" + Anno. With
// `documento` (FATTURE.Serieprima) only the articles of that document are considered. Stock is
// read once per article and the balance once per account. The table is emptied and filled in one
// local transaction: a failure leaves it as it was and reaches the caller, with the cursor
// restored. Returns the rows written.
int RiempiConsegna(TDati &dati, std::optional<int> documento = std::nullopt);

} // namespace printing
