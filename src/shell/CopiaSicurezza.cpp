#include "shell/CopiaSicurezza.h"

#include "app/Dati.h"
#include "platform/db/Alias.h"
#include "platform/db/Backup.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/io/Comando.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>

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

QString NomeCartellaAzienda(const QString &azienda)
{
    // Besides the folder separators, what FAT and exFAT disks refuse: the copies often travel on one.
    static const QString vietati = QStringLiteral("/\\:*?\"<>|");
    QString nome;
    for (const QChar c : azienda.trimmed())
        nome += vietati.contains(c) || c.category() == QChar::Other_Control ? QLatin1Char('_') : c;
    while (nome.startsWith(QLatin1Char('.')))
        nome.remove(0, 1);
    return nome.isEmpty() ? QStringLiteral("Azienda") : nome;
}

QString CopiaSicurezza(const QList<db::Alias> &aliases, const QString &azienda, const QString &cartella,
                       const QDateTime &quando)
{
    const QString base = NomeCartellaAzienda(azienda) + QLatin1Char(' ') +
                         quando.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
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

QString CopiaCompletata(const QString &cartella)
{
    return QStringLiteral("Copia di sicurezza completata nella cartella:\n%1").arg(cartella);
}

bool ChiedeCopiaSicurezza(int argc, const char *const argv[])
{
    return argc == 2 && QString::fromLocal8Bit(argv[1]) == kOpzione;
}

AziendaDaCopiare AziendaDiAvvio()
{
    TDati dati;
    dati.OpenCompanyList();
    // As at start: the default row, else the default company the start would add to the list.
    TDati::CompanyAliases nomi;
    QString nome = nomi.varnetica;
    if (dati.Database->Locate(QStringLiteral("Predefinito"), true)) {
        nomi = dati.CurrentCompanyAliases();
        nome = dati.Database->FieldByName(QStringLiteral("Database")).AsString();
    }
    const db::AliasRegistry registry = db::AliasRegistry::Load();
    return {nome, {registry.Find(nomi.varnetica), registry.Find(nomi.system), registry.Find(nomi.supporto)}};
}

int CopiaSicurezzaDaRigaComando()
{
    try {
        const AziendaDaCopiare azienda = AziendaDiAvvio();
        const QString cartella = CopiaSicurezza(azienda.aliases, azienda.nome, CartellaCopieSicurezza(),
                                                QDateTime::currentDateTime());
        std::printf("%s\n", CopiaCompletata(cartella).toLocal8Bit().constData());
        std::fflush(stdout);
        return ExitOk;
    } catch (const std::exception &error) {
        ReportFailure(QString::fromUtf8(error.what()));
        return ExitBackupFailed;
    }
}

} // namespace shell
