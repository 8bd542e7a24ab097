/*
 * Turns a command line written for Windows into a program and its arguments, and starts that
 * program detached. LeggiRigaComando first tries the trimmed line as one existing file and only
 * then lets DividiArgomenti cut it. AvviaStaccato takes program and arguments separately and
 * resolves the executable before it launches. Nothing is kept between calls, and a failed start
 * reaches the caller as db::Error.
 */
#include "platform/io/Comando.h"

#include "platform/core/Motivo.h"
#include "platform/db/Error.h"
#include "platform/io/Unita.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace io {

namespace {

bool Spazio(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QStringList DividiArgomenti(const QString &riga, bool conProgramma)
{
    QStringList argomenti;
    qsizetype i = 0;
    const qsizetype n = riga.size();
    while (i < n && Spazio(riga.at(i)))
        ++i;
    if (conProgramma && i < n) {
        // The program name: no escapes, a quote only opens and closes.
        QString programma;
        // With "C:\A B\X.EXE" /p the name is C:\A B\X.EXE and the loop below finds /p; a quote
        // that is not closed takes the rest of the line.
        if (riga.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n && riga.at(i) != QLatin1Char('"'))
                programma += riga.at(i++);
            if (i < n) ++i;
        } else {
            while (i < n && !Spazio(riga.at(i)))
                programma += riga.at(i++);
        }
        argomenti << programma;
    }
    while (true) {
        while (i < n && Spazio(riga.at(i)))
            ++i;
        if (i >= n) break;
        // Added even when it stays empty, so "" in the line gives an empty argument instead of
        // none.
        QString argomento;
        bool virgolette = false;
        while (i < n && (virgolette || !Spazio(riga.at(i)))) {
            const QChar c = riga.at(i);
            // Three backslashes and a quote give one backslash and a literal quote; two give one
            // backslash, and the quote is left for the next turn of the loop.
            if (c == QLatin1Char('\\')) {
                qsizetype barre = 0;
                while (i < n && riga.at(i) == QLatin1Char('\\')) {
                    ++barre;
                    ++i;
                }
                if (i < n && riga.at(i) == QLatin1Char('"')) {
                    argomento += QString(barre / 2, QLatin1Char('\\'));
                    if (barre % 2 == 1) {
                        argomento += QLatin1Char('"');
                        ++i;
                    }
                    // An even count leaves the quote to group.
                } else {
                    argomento += QString(barre, QLatin1Char('\\'));
                }
                continue;
            }
            if (c == QLatin1Char('"')) {
                // "a""b" gives a"b, and the group stays open until the last quote. Outside a group
                // a lone pair opens and closes at once and adds nothing.
                if (virgolette && i + 1 < n && riga.at(i + 1) == QLatin1Char('"')) {
                    argomento += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                virgolette = !virgolette;
                ++i;
                continue;
            }
            argomento += c;
            ++i;
        }
        argomenti << argomento;
    }
    return argomenti;
}

RigaComando LeggiRigaComando(const QString &riga)
{
    RigaComando comando;
    const QString intera = riga.trimmed();
    if (intera.isEmpty()) return comando;
    const QString locale = HaUnita(intera) ? PercorsoLocale(intera) : intera;
    // Tried before the split, which would cut an unquoted path at its first blank; a line taken
    // this way has no arguments.
    if (QFileInfo(locale).isFile()) {
        comando.programma = locale;
        return comando;
    }
    const QStringList parti = DividiArgomenti(intera, true);
    comando.programma = parti.value(0);
    comando.argomenti = parti.mid(1);
    // Only the program goes through the drive map; the arguments keep their drive letters as
    // written.
    if (HaUnita(comando.programma)) comando.programma = PercorsoLocale(comando.programma);
    return comando;
}

qint64 AvviaStaccato(const QString &programma, const QStringList &argomenti, const QString &cartellaLavoro)
{
    const QString messaggio = QStringLiteral("Impossibile avviare il programma \"%1\"").arg(programma);
    if (programma.trimmed().isEmpty())
        throw db::Error(QStringLiteral("Impossibile avviare il programma: nessun programma indicato."));
    QString eseguibile = programma;
    if (!programma.contains(QLatin1Char('/'))) {
        eseguibile = QStandardPaths::findExecutable(programma);
        if (eseguibile.isEmpty()) throw db::Error(messaggio + QStringLiteral(": programma non trovato."));
    }
    const QFileInfo info(eseguibile);
    if (!info.exists())
        throw db::Error(messaggio + QStringLiteral(": ") + TestoCausa(Causa::Mancante) + QLatin1Char('.'));
    // On Unix a directory usually has its execute bit set, so isExecutable alone would let one
    // through.
    if (info.isDir() || !info.isExecutable())
        throw db::Error(messaggio + QStringLiteral(": il file non è un programma eseguibile."));
    QProcess processo;
    processo.setProgram(eseguibile);
    processo.setArguments(argomenti);
    if (!cartellaLavoro.isEmpty()) processo.setWorkingDirectory(cartellaLavoro);
    qint64 pid = 0;
    // On Unix Qt reports a program that could not be executed (not only one that could not be
    // forked) as a failed start.
    if (!processo.startDetached(&pid)) throw db::Error(ConMotivo(messaggio, processo.errorString()));
    return pid;
}

} // namespace io
