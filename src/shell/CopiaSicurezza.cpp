#include "shell/CopiaSicurezza.h"

#include "app/Dati.h"
#include "platform/core/Motivo.h"
#include "platform/db/Alias.h"
#include "platform/db/Backup.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/io/Comando.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <memory>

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

namespace {

// A copy is written under its final name followed by this, and renamed only once every database
// is in it: a copy ended halfway (the computer switched off, the process killed) never looks
// like a finished one.
const QString kInCorso = QStringLiteral(" (copia in corso)");

// Held by the copy that writes the folder of the same name, beside it (inside, it would move
// with the rename): a copy running in another process keeps its folder.
QString NomeBlocco(const QString &inCorso)
{
    return inCorso + QStringLiteral(".lock");
}

// Why a lock was not taken: only LockFailedError means that another copy holds it; `codice` is
// the C library's error code of the failure, 0 when none was left.
struct LockNonPreso {
    QLockFile::LockError errore = QLockFile::NoError;
    int codice = 0;
};

std::unique_ptr<QLockFile> Blocca(const QString &inCorso, LockNonPreso *motivo = nullptr)
{
    auto blocco = std::make_unique<QLockFile>(NomeBlocco(inCorso));
    // Held for as long as its process lives, however long the copy takes.
    blocco->setStaleLockTime(0);
    errno = 0;
    if (blocco->tryLock(0)) return blocco;
    if (motivo != nullptr) *motivo = {blocco->error(), errno};
    return nullptr;
}

// Removes the copies that an earlier run left unfinished, and the locks they left; a copy that
// another process is still writing is left alone.
void RimuoviCopieIncomplete(const QString &cartella)
{
    const QDir dir(cartella);
    QSet<QString> incomplete;
    for (const QString &nome : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A lock whose copy was ended before its folder was made is tidied as well.
        const QString copia = nome.endsWith(QStringLiteral(".lock")) ? nome.chopped(5) : nome;
        if (copia.endsWith(kInCorso)) incomplete.insert(dir.filePath(copia));
    }
    for (const QString &percorso : std::as_const(incomplete)) {
        const std::unique_ptr<QLockFile> blocco = Blocca(percorso);
        if (!blocco) continue;
        if (QFileInfo(percorso).isDir()) QDir(percorso).removeRecursively();
    }
}

} // namespace

QString CopiaNonIniziata(const QString &cartella, const QString &nome, int codice)
{
    const QString messaggio = QStringLiteral("Impossibile iniziare la copia di sicurezza");
    if (codice == ENAMETOOLONG)
        return QStringLiteral("%1 nella cartella %2: il nome \"%3\" è troppo lungo.")
            .arg(messaggio, cartella, nome);
    switch (io::CausaDiErrno(codice)) {
    case io::Causa::Permesso:
        return QStringLiteral("%1: la cartella %2 non è scrivibile.").arg(messaggio, cartella);
    case io::Causa::DiscoPieno:
        return QStringLiteral("%1 nella cartella %2: il disco è pieno.").arg(messaggio, cartella);
    default:
        return io::ConMotivo(QStringLiteral("%1 nella cartella %2").arg(messaggio, cartella),
                             codice != 0 ? qt_error_string(codice) : QString(), io::CausaDiErrno(codice));
    }
}

QString CopiaSicurezza(const QList<db::Alias> &aliases, const QString &azienda, const QString &cartella,
                       const QDateTime &quando)
{
    const QString base = NomeCartellaAzienda(azienda) + QLatin1Char(' ') +
                         quando.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    // The copies hold the whole company: as private as the databases themselves.
    db::EnsureOwnerFolder(cartella);
    RimuoviCopieIncomplete(cartella);
    QString destinazione;
    QString inCorso;
    std::unique_ptr<QLockFile> blocco;
    for (int n = 1; !blocco; ++n) {
        destinazione = QDir(cartella).filePath(n == 1 ? base : base + QStringLiteral(" (%1)").arg(n));
        inCorso = destinazione + kInCorso;
        if (QFileInfo::exists(destinazione) || QFileInfo::exists(inCorso)) continue;
        LockNonPreso motivo;
        blocco = Blocca(inCorso, &motivo);
        // Any failure but a lock held by another copy of the same second happens again with the
        // next number, and the next, without end.
        if (!blocco && motivo.errore != QLockFile::LockFailedError)
            throw db::Error(CopiaNonIniziata(
                cartella, QFileInfo(destinazione).fileName(),
                motivo.errore == QLockFile::PermissionError && motivo.codice == 0 ? EACCES : motivo.codice));
        // Taken meanwhile by a copy of another process, in the same second.
        if (blocco && QFileInfo::exists(inCorso)) blocco.reset();
    }
    db::EnsureOwnerFolder(inCorso);
    try {
        QSet<QString> copiati;
        for (const db::Alias &alias : aliases) {
            if (alias.engine != db::Engine::Firebird) continue;
            // "System" and "Varnetica" are usually one file: it is copied once.
            const QString database = alias.ResolvedDatabase();
            if (copiati.contains(database)) continue;
            copiati.insert(database);
            db::BackupDatabase(alias, QDir(inCorso).filePath(alias.name + QStringLiteral(".fbk")));
        }
        errno = 0;
        if (std::rename(QFile::encodeName(inCorso).constData(),
                        QFile::encodeName(destinazione).constData())) {
            const int codice = errno;
            throw db::Error(io::ConMotivo(
                QStringLiteral("Impossibile rinominare la cartella %1 in %2").arg(inCorso, destinazione),
                qt_error_string(codice), io::CausaDiErrno(codice)));
        }
    } catch (...) {
        QDir(inCorso).removeRecursively();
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
