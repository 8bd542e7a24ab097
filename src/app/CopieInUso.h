#pragma once

#include <QString>
#include <QStringList>

// The local working tables held by a form of this run (a document form's copies, a kept list it
// opened). The local store has no exclusive open: a form takes the names of the tables it works
// on here, and whoever would open, replace or delete such a table asks first.
namespace app {

// Takes the table for `holder`; false when another holder has it. Names compare without case.
bool PrendiCopia(const QString &table, const void *holder);
// Gives the table back (only its holder can).
void RilasciaCopia(const QString &table, const void *holder);
// Gives back every table of the holder.
void RilasciaCopie(const void *holder);
bool CopiaInUso(const QString &table);
// The tables held, in upper case.
QStringList CopieInUso();

} // namespace app
