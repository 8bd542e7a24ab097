#pragma once

#include "pos/FileArticoli.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantHash>

// The article table of the "NCR Unigalaxy" tills: a Paradox or dBase table that the till driver
// keeps, emptied and filled with one row per queued change.
namespace pos {

// The rows, by field name in upper case, as text (Data a date); a code wider than its 20
// characters, or a price wider than its 9 digits, refuses the table (db::Error naming the code).
QList<QVariantHash> RecordNCRUnigalaxy(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni,
                                       const QDate &oggi);

// Empties the table at `percorso` (Paradox for the extension ".db", dBase otherwise), keeping its
// fields, and writes the rows into it; each value is turned into its field's type and fields the
// table lacks are left out. The table takes its new rows only when all are written: a failure
// leaves it as it was. Throws db::Error naming the file.
void ScriviTabellaNCR(const QString &percorso, const QList<QVariantHash> &record);

} // namespace pos
