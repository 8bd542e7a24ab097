#pragma once

#include <QStringList>

namespace db {
class Database;
} // namespace db

namespace bookkeeping {

// The server rows of a stored registration (REGISTRO by GENERALE, with the PRIMANOTA, FATTURE,
// PROVVIGIONI and SCADENZE rows of its PROTOCOLLO), reduced to the columns the journal writes
// back, one text per row in a fixed order. The journal keeps what it read and, before it writes,
// compares it with what the server holds then: a registration that another form or workstation
// changed meanwhile (a document registered again from its form) is refused, never overwritten
// with the lines read before. Empty when the registration does not exist. `blocca` locks the
// REGISTRO row first, inside the caller's transaction, as the document registration does, so that
// neither writes the registration while the other is at it.
QStringList StatoRegistrazione(db::Database &main, int generale, bool blocca = false);

} // namespace bookkeeping
