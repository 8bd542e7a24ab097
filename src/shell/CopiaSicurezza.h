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

// A company's name as the first part of a folder's name: what the user reads in the company list,
// with every character that separates folders or that a removable disk refuses replaced by "_",
// and no leading dot, so that no name leads outside the copies' folder or hides its copy.
QString NomeCartellaAzienda(const QString &azienda);

// Why the copy `nome` could not begin in `cartella`: its lock file was refused with the C
// library's error code `codice` (a folder that cannot be written, a full disk, a name too long
// for the disk).
QString CopiaNonIniziata(const QString &cartella, const QString &nome, int codice);

// Copies each distinct database among `aliases` (the company's "System", "Varnetica" and
// "Supporto") into "<cartella>/<company> <yyyy-MM-dd HH.mm.ss>/<alias>.fbk", the folder made for
// this copy and readable by its owner only; the company is named as NomeCartellaAzienda makes
// it. Returns the folder. On failure the folder is removed and db::Error tells which database
// failed and why.
QString CopiaSicurezza(const QList<db::Alias> &aliases, const QString &azienda, const QString &cartella,
                       const QDateTime &quando);

// What the user is told of a finished copy.
QString CopiaCompletata(const QString &cartella);

// Whether the program was started to make the copy alone: its only argument is "--backup".
bool ChiedeCopiaSicurezza(int argc, const char *const argv[]);

// The company the program opens at start, as the copy from the command line takes it: the
// company list's default row, or the default company when the list names none. Its name is the
// one the list shows.
struct AziendaDaCopiare {
    QString nome;
    QList<db::Alias> aliases; // "Varnetica", "System", "Supporto"
};
AziendaDaCopiare AziendaDiAvvio();

// The procedure run on its own, without a window (a scheduler, the profile's line typed in a
// terminal): copies the company the program opens at start, writes where to standard output and
// returns ExitOk, or writes the reason to standard error and returns ExitBackupFailed.
int CopiaSicurezzaDaRigaComando();

} // namespace shell
