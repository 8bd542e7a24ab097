#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
struct Alias;
} // namespace db

// The backup procedure that comes with the program, which a new workstation's profile names in
// "Procedura Backup" and "Sicurezza Dati" runs: a consistent copy of the company's databases
// while they are open (the server's own backup, see db::BackupDatabase), one file per database,
// into a new dated folder under the user's documents.
namespace shell {

// The profile's text that names this procedure: the program itself with "--backup". The program
// runs it in its own process, where an embedded company can be read while it is open.
QString ComandoCopiaSicurezza();
// Whether a "Procedura Backup" names this procedure (the program's file, wherever installed).
bool ECopiaSicurezzaInterna(const QString &comando);

// Where the copies go: "Varnetica2000 Copie di Sicurezza" in the user's documents.
QString CartellaCopieSicurezza();

// Copies each distinct database among `aliases` (the company's "System", "Varnetica" and
// "Supporto") into "<cartella>/<company> <yyyy-MM-dd HH.mm.ss>/<alias>.fbk", the folder made for
// this copy and readable by its owner only. Returns the folder. On failure the folder is removed
// and db::Error tells which database failed and why.
QString CopiaSicurezza(const QList<db::Alias> &aliases, const QString &azienda, const QString &cartella,
                       const QDateTime &quando);

} // namespace shell
