#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace io {

// The mark of a table file that declares its row count (the SQLite header's application id);
// the count itself is the header's user version.
inline constexpr qint64 kRigheDichiarate = 0x56324B54;

// The rows of a table file exchanged between installations: a one-table SQLite file opened by
// its path, read-only, so that a missing file is never created. Each row holds the named
// columns in order. Throws std::runtime_error naming the file when it is missing, holds no
// table or lacks a column, and when it is cut short or damaged: its length is not its pages,
// a row cannot be read, or it holds fewer or more rows than it declares.
QList<QVariantList> LeggiTabellaFile(const QString &percorso, const QStringList &colonne);

// The column names of the table of such a file, in their order; same failures as above.
// Readers of layouts whose senders differ use it to tell a column left out from one misread.
QStringList ColonneTabellaFile(const QString &percorso);

} // namespace io
