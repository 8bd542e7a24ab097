#include "shell/CopiaSicurezza.h"

#include "platform/db/Alias.h"
#include "platform/db/Backup.h"
#include "platform/db/Error.h"
#include "platform/io/Comando.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace shell {

namespace {

const QString kOpzione = QStringLiteral("--backup");

} // namespace

QString ComandoCopiaSicurezza()
{
    return QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" ") + kOpzione;
}

bool ECopiaSicurezzaInterna(const QString &comando)
{
    const io::RigaComando riga = io::LeggiRigaComando(comando);
    return riga.argomenti == QStringList{kOpzione} &&
           QFileInfo(riga.programma).fileName() ==
               QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString CartellaCopieSicurezza()
{
    QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documenti.isEmpty()) documenti = QDir::homePath();
    return QDir(documenti).filePath(QStringLiteral("Varnetica2000 Copie di Sicurezza"));
}

QString CopiaSicurezza(const QList<db::Alias> &aliases, const QString &azienda, const QString &cartella,
                       const QDateTime &quando)
{
    const QString base = azienda + QLatin1Char(' ') + quando.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString destinazione = QDir(cartella).filePath(base);
    for (int n = 2; QFileInfo::exists(destinazione); ++n)
        destinazione = QDir(cartella).filePath(base + QStringLiteral(" (%1)").arg(n));
    // The copies hold the whole company: as private as the databases themselves.
    if (!db::MakeOwnerFolder(destinazione))
        throw db::Error(QStringLiteral("Impossibile creare la cartella %1").arg(destinazione));
    try {
        QSet<QString> copiati;
        for (const db::Alias &alias : aliases) {
            if (alias.engine != db::Engine::Firebird) continue;
            // "System" and "Varnetica" are usually one file: it is copied once.
            const QString database = alias.ResolvedDatabase();
            if (copiati.contains(database)) continue;
            copiati.insert(database);
            db::BackupDatabase(alias, QDir(destinazione).filePath(alias.name + QStringLiteral(".fbk")));
        }
    } catch (...) {
        QDir(destinazione).removeRecursively();
        throw;
    }
    return destinazione;
}

} // namespace shell
