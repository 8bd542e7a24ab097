#pragma once

#include <QString>
#include <QStringList>

namespace io {

// Parameter lines of outside programs are written for the Windows shell. They are split here as
// Windows splits them, and the program is started directly with the arguments, so that nothing
// in a line is ever read as a command by a shell.

// The arguments of a parameter line, as Windows splits a command line: blanks and tabs separate
// arguments; double quotes group blanks and are removed ("" inside quotes is one quote); 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1 give n and a literal
// quote; backslashes elsewhere stay as they are. When `conProgramma`, the first argument is read
// as Windows reads a program name: up to the next blank, or between quotes, backslashes as they
// are.
QStringList DividiArgomenti(const QString &riga, bool conProgramma = false);

// A program and its arguments.
struct RigaComando {
    QString programma;
    QStringList argomenti;
};
// A command line from the settings: a line that as a whole names an existing file is that
// program (a path with blanks written without quotes), otherwise it is split with its first
// argument as the program. A program written on the drive C: ("C:\POS\CASSA.EXE") is taken
// through the drive map; another drive throws db::Error.
RigaComando LeggiRigaComando(const QString &riga);

// Starts a program without waiting for it. Returns its process id; throws db::Error with an
// Italian message naming the program and the reason (missing, not executable, refused) when
// it could not be started. A program without a folder is looked for on the PATH.
qint64 AvviaStaccato(const QString &programma, const QStringList &argomenti,
                     const QString &cartellaLavoro = QString());

} // namespace io
