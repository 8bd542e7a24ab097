#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace io {

// The rows of a table file exchanged between installations: a one-table SQLite file opened by
// its path, read-only, so that a missing file is never created. Each row holds the named
// columns in order. Throws std::runtime_error naming the file when it is missing, holds no
// table or lacks a column.
QList<QVariantList> LeggiTabellaFile(const QString &percorso, const QStringList &colonne);

// The column names of the table of such a file, in their order; same failures as above.
// Readers of layouts whose senders differ use it to tell a column left out from one misread.
QStringList ColonneTabellaFile(const QString &percorso);

} // namespace io
