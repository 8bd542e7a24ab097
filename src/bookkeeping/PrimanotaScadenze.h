#pragma once

#include <QString>
#include <QVariant>

class QSqlQuery;

// What the journal's units share when they read server rows: blank values, keys, dates and
// signs as the work tables hold them. The settlement of due dates (Primanota::ScadenzeConto,
// Selezione, SaldaScadenze) and the amount captions of the document page live in the source of
// this header.
namespace bookkeeping::righe {

// Null, or a string of blanks.
bool Empty(const QVariant &value);
// 0 for an empty value.
int IntOf(const QVariant &value);
// A date, or a null date for an empty value.
QVariant DateOf(const QVariant &value);
// "A" for "D", "D" for anything else.
QString SegnoOpposto(const QString &segno);
// The next row of a result; a failure while fetching (a lock conflict surfaces there) is thrown,
// never taken for the end of the rows.
bool Next(QSqlQuery &query);

} // namespace bookkeeping::righe
