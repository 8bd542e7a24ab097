/*
 * Compares the row count only after the write has run, so on a mismatch, whether too few or too
 * many, the caller's rollback undoes it.
 */
#include "platform/db/Claim.h"

#include "platform/db/Database.h"

namespace db {

void Claim(Database &database, const QString &sql, const QVariantList &params, int expected,
           const QString &message)
{
    if (database.ExecSQL(sql, params) != expected) throw ItemTaken(message);
}

void Claim(Database &database, const QString &sql, const QVariantList &params, int expected,
           const std::function<QString()> &message)
{
    if (database.ExecSQL(sql, params) != expected) throw ItemTaken(message());
}

} // namespace db
