#pragma once

#include <QList>
#include <QVariantHash>

#include <optional>

namespace db {
class Database;
} // namespace db

namespace documents {

// Rows of a statement as column → value, the column names upper-case.
QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params);
// The first row only: an executed procedure gives its one row again and again to a reader
// that keeps asking. None when the statement gives no row.
std::optional<QVariantHash> LeggiRiga(db::Database &database, const QString &sql, const QVariantList &params);

} // namespace documents
