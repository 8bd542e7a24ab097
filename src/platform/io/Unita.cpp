/*
 * Turns Windows paths on C: into paths under a local folder. The folder is read from "drives.json"
 * at each call, with no copy kept in memory, so a change made by ImpostaCartellaUnitaC holds from
 * the next call. PercorsoLocale refuses what it cannot map, then resolves the path name by name
 * against the disk through NomeEsistente.
 */
#include "platform/io/Unita.h"

#include "platform/db/Alias.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace io {

namespace {

QString FileUnita()
{
    return QDir(db::DataFolder()).filePath(QStringLiteral("drives.json"));
}

// A missing or unparsable file gives an empty object, which callers treat as nothing set.
QJsonObject LeggiUnita()
{
    QFile file(FileUnita());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The entry of `nome` in `cartella` in any case, as Windows would find it; `nome` itself when
// nothing matches (a file still to be made).
QString NomeEsistente(const QDir &cartella, const QString &nome)
{
    // An exact match wins, which matters where "Dati" and "DATI" can both exist.
    if (cartella.exists(nome)) return nome;
    const QStringList voci =
        cartella.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &voce : voci)
        if (voce.compare(nome, Qt::CaseInsensitive) == 0) return voce;
    return nome;
}

} // namespace

QString CartellaUnitaC()
{
    // A blank entry, or one that is not a string, counts as not set.
    const QString impostata = LeggiUnita().value(QStringLiteral("C")).toString().trimmed();
    if (!impostata.isEmpty()) return QDir::cleanPath(impostata);
    return QDir(db::DataFolder()).filePath(QStringLiteral("C"));
}

void ImpostaCartellaUnitaC(const QString &cartella)
{
    if (!cartella.isEmpty() && !QDir::isAbsolutePath(cartella))
        throw db::Error(
            QStringLiteral("La cartella dell'unità C: deve essere un percorso completo: %1").arg(cartella));
    // The object is read back and only its "C" entry changed, so other entries survive.
    QJsonObject unita = LeggiUnita();
    if (cartella.isEmpty())
        unita.remove(QStringLiteral("C"));
    else
        unita.insert(QStringLiteral("C"), QDir::cleanPath(cartella));
    // QSaveFile replaces the old file only at commit, so a failed write leaves it as it was.
    QSaveFile file(QDir(db::EnsureDataFolder()).filePath(QStringLiteral("drives.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(unita).toJson()) < 0 || !file.commit())
        throw db::Error(QStringLiteral("Impossibile scrivere il file %1.")
                            .arg(QDir::toNativeSeparators(file.fileName())));
}

bool HaUnita(const QString &percorso)
{
    // The size is tested first because at() needs a valid index. The 0x80 limit admits ASCII
    // letters only: "c:" passes, "é:" does not.
    return percorso.size() >= 2 && percorso.at(1) == QLatin1Char(':') && percorso.at(0).isLetter() &&
           percorso.at(0).unicode() < 0x80;
}

QString PercorsoLocale(const QString &percorso)
{
    const QString testo = percorso.trimmed();
    // Tested before the drive letter: a network path has none and would otherwise be returned
    // unchanged.
    if (testo.startsWith(QLatin1String("\\\\")))
        throw db::Error(
            QStringLiteral("Il percorso di rete %1 non è disponibile su questa postazione.").arg(testo));
    if (!HaUnita(testo)) return percorso;
    const QChar unita = testo.at(0).toUpper();
    if (unita != QLatin1Char('C'))
        throw db::Error(QStringLiteral("L'unità %1: non è disponibile su questa postazione (percorso %2): "
                                       "si può usare solo l'unità C:.")
                            .arg(unita)
                            .arg(testo));
    // Empty parts are dropped, so "C:\Dati\\x.txt" gives Dati and x.txt; "C:Dati" is read like
    // "C:\Dati".
    const QStringList parti =
        testo.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    QDir cartella(CartellaUnitaC());
    // A fresh workstation has no such folder yet: the first path on C: makes it, as the drive
    // exists on the system the paths were written for.
    if (!cartella.exists() && !QDir().mkpath(cartella.path()))
        throw db::Error(QStringLiteral("Impossibile creare la cartella %1 dell'unità C:.")
                            .arg(QDir::toNativeSeparators(cartella.path())));
    // The names resolved so far. For "C:\dati\..\FA1.doc", dati is added, then removed by "..",
    // and FA1.doc is looked up in the folder of C: itself.
    QStringList locali;
    for (const QString &parte : parti) {
        if (parte == QLatin1String(".")) continue;
        if (parte == QLatin1String("..")) {
            if (locali.isEmpty())
                throw db::Error(QStringLiteral("Il percorso %1 esce dall'unità C:.").arg(testo));
            locali.removeLast();
            continue;
        }
        // Each name is looked up in the folder reached so far, so the order matters; below a
        // folder that does not exist, names stay as written.
        QDir qui(cartella.filePath(locali.join(QLatin1Char('/'))));
        locali << NomeEsistente(qui, parte);
    }
    return locali.isEmpty() ? cartella.path() : cartella.filePath(locali.join(QLatin1Char('/')));
}

} // namespace io
