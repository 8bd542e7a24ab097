#pragma once

#include "platform/db/Error.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace db {

class Database;

// An item a posting meant to consume (a due date, an open item, a posted file, a queue row) was
// taken, changed or removed by another workstation since it was read. The posting rolls back
// and the clerk reads which item and what to do; retrying the same posting finds it taken again.
class ItemTaken : public Error {
public:
    explicit ItemTaken(const QString &message) : Error(message) {}
};

// Runs a write that claims items inside the caller's transaction: it must change exactly
// `expected` rows, or it throws ItemTaken with `message`. The WHERE clause carries the state the
// posting was worked out on (still open, still unassigned, still that amount), so that a row
// another workstation took first is simply not changed.
//   db::Claim(main, "UPDATE SCADENZE SET DISTINTA = ? WHERE SERIESCAD = ? AND DISTINTA = 0",
//             {distinta, serie}, 1, QStringLiteral("La scadenza ... è già stata presentata ..."));
void Claim(Database &database, const QString &sql, const QVariantList &params, int expected,
           const QString &message);
// The same where naming the item takes a read of its own (a loop over hundreds of items): the
// message is made only when the claim fails, still inside the caller's transaction.
void Claim(Database &database, const QString &sql, const QVariantList &params, int expected,
           const std::function<QString()> &message);

} // namespace db
