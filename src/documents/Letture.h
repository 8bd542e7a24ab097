#pragma once

#include <QList>
#include <QSet>
#include <QVariantHash>

#include <optional>

namespace db {
class Database;
} // namespace db

namespace documents {

// Rows of a statement as column → value, the column names upper-case.
QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params);
// The same with only the columns named in `colonne` (upper case): a row of a wide table costs
// only what its reader uses.
QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params,
                               const QSet<QString> &colonne);
// The first row only: an executed procedure gives its one row again and again to a reader
// that keeps asking. None when the statement gives no row.
std::optional<QVariantHash> LeggiRiga(db::Database &database, const QString &sql, const QVariantList &params);

} // namespace documents
