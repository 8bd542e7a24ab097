#include "platform/db/Alias.h"

#include "platform/core/Motivo.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const QString ApplicationFolder = QStringLiteral("Varnetica2000");
const QString AliasFileName = QStringLiteral("aliases.json");

// "host:/path", "host/port:/path" or "host:C:\path": a host of two characters at least, so that
// a drive letter is not taken for one.
bool NamesServer(const QString &database)
{
    static const QRegularExpression server(QStringLiteral("^[^/\\\\:]{2,}(/[0-9]+)?:.+$"));
    return server.match(database).hasMatch();
}

QString EngineName(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("firebird");
}

Alias FromJson(const QJsonObject &object)
{
    Alias alias;
    alias.name = object.value(QLatin1String("name")).toString();
    const QString engine = object.value(QLatin1String("engine")).toString().toLower();
    if (engine == QLatin1String("sqlite"))
        alias.engine = Engine::SQLite;
    else if (engine == QLatin1String("firebird") || engine.isEmpty())
        alias.engine = Engine::Firebird;
    else
        throw Error(
            QStringLiteral("Motore di database sconosciuto per l'alias %1: %2").arg(alias.name, engine));
    alias.database = object.value(QLatin1String("database")).toString();
    alias.user = object.value(QLatin1String("user")).toString();
    alias.password = object.value(QLatin1String("password")).toString();
    alias.charset = object.value(QLatin1String("charset")).toString(QStringLiteral("UTF8"));
    return alias;
}

QJsonObject ToJson(const Alias &alias)
{
    return QJsonObject{
        {QLatin1String("name"), alias.name},         {QLatin1String("engine"), EngineName(alias.engine)},
        {QLatin1String("database"), alias.database}, {QLatin1String("user"), alias.user},
        {QLatin1String("password"), alias.password}, {QLatin1String("charset"), alias.charset}};
}

constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// An older installation may have left the file open to the group or to others: it holds
// passwords, so it is narrowed to its owner whatever its modes were.
void NarrowToOwner(const QString &path, QFileDevice::Permissions owner)
{
    const QFileDevice::Permissions current = QFile::permissions(path);
    if ((current & kOthers) != 0 && !QFile::setPermissions(path, (current & ~kOthers) | owner))
        throw Error(QStringLiteral("Impossibile restringere i permessi di %1 al solo proprietario")
                        .arg(QDir::toNativeSeparators(path)));
}

Alias MakeAlias(const QString &name, Engine engine, const QString &database, const QString &user)
{
    Alias alias;
    alias.name = name;
    alias.engine = engine;
    alias.database = database;
    alias.user = user;
    return alias;
}

} // namespace

bool Alias::IsEmbedded() const
{
    return engine == Engine::Firebird && !NamesServer(database);
}

QString Alias::ResolvedDatabase() const
{
    if (engine == Engine::Firebird && !IsEmbedded()) return database;
    if (database.isEmpty() || QDir::isAbsolutePath(database)) return QDir::cleanPath(database);
    return QDir::cleanPath(QDir(DataFolder()).absoluteFilePath(database));
}

QString AliasRegistry::FilePath()
{
    return QDir(DataFolder()).filePath(AliasFileName);
}

QList<Alias> AliasRegistry::Defaults()
{
    // An embedded database needs no password; a server installation sets one per alias.
    return {
        MakeAlias(QStringLiteral("Varnetica"), Engine::Firebird, QStringLiteral("db/Varnetica.fdb"),
                  QStringLiteral("SYSDBA")),
        MakeAlias(QStringLiteral("System"), Engine::Firebird, QStringLiteral("db/Varnetica.fdb"),
                  QStringLiteral("SYSDBA")),
        MakeAlias(QStringLiteral("Supporto"), Engine::Firebird, QStringLiteral("db/Supporto.fdb"),
                  QStringLiteral("SYSDBA")),
        MakeAlias(QStringLiteral("Local"), Engine::SQLite, QStringLiteral("Local/Local.sqlite"), QString())};
}

AliasRegistry AliasRegistry::Load()
{
    AliasRegistry registry;
    // Every start reads the aliases first: the folder that holds them is narrowed to its owner
    // here too, whatever mode an older installation left it with.
    EnsureDataFolder();
    const QString path = FilePath();
    QFile file(path);
    if (!file.exists()) {
        registry.m_aliases = Defaults();
        registry.Save();
        return registry;
    }
    NarrowToOwner(path, kOwnerFile);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Impossibile leggere il file degli alias %1: %2").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw Error(QStringLiteral("File degli alias non valido: %1").arg(path));
    const QJsonArray aliases = document.object().value(QLatin1String("aliases")).toArray();
    for (const QJsonValue &value : aliases) {
        const Alias alias = FromJson(value.toObject());
        if (!alias.name.isEmpty()) registry.Set(alias);
    }
    // The company's aliases name its databases, which only the file can tell; the workstation's
    // store is always its own.
    if (!registry.Contains(QStringLiteral("Local"))) registry.Set(Defaults().constLast());
    return registry;
}

Alias AliasRegistry::Find(const QString &name) const
{
    for (const Alias &alias : m_aliases)
        if (alias.name.compare(name, Qt::CaseInsensitive) == 0) return alias;
    throw UndefinedAlias(QStringLiteral("Alias non definito: %1").arg(name));
}

bool AliasRegistry::Contains(const QString &name) const
{
    for (const Alias &alias : m_aliases)
        if (alias.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void AliasRegistry::Set(const Alias &alias)
{
    for (Alias &existing : m_aliases) {
        if (existing.name.compare(alias.name, Qt::CaseInsensitive) == 0) {
            existing = alias;
            return;
        }
    }
    m_aliases.append(alias);
}

void AliasRegistry::Save() const
{
    const QString path = QDir(EnsureDataFolder()).filePath(AliasFileName);
    QJsonArray aliases;
    for (const Alias &alias : m_aliases)
        aliases.append(ToJson(alias));
    QSaveFile file(path);
    // The file holds server passwords: readable by its owner only.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(QJsonObject{{QLatin1String("aliases"), aliases}}).toJson()) < 0 ||
        !file.commit())
        throw Error(
            QStringLiteral("Impossibile scrivere il file degli alias %1: %2").arg(path, file.errorString()));
}

QString DataFolder()
{
    // The folder is named after the program whatever the running executable is called, so the
    // program, the tests and the benchmarks agree on it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(ApplicationFolder);
}

QString EnsureDataFolder()
{
    const QString path = DataFolder();
    if (!QFileInfo(path).isDir()) {
        // Made with its final permissions, so that it is never open to others, not even briefly.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QDir().mkdir(path, kOwnerFolder);
    }
    if (!QFileInfo(path).isDir())
        throw Error(QStringLiteral("Impossibile creare la cartella dei dati: %1").arg(path));
    NarrowToOwner(path, kOwnerFolder);
    return path;
}

bool MakeOwnerFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !MakeOwnerFolder(parent)) return false;
    // Each folder is made with its final permissions, never open to others, not even briefly.
    QDir().mkdir(clean, kOwnerFolder);
    return QFileInfo(clean).isDir();
}

QString FolderNotMade(const QString &path)
{
    const QString message = QStringLiteral("Impossibile creare la cartella %1").arg(path);
    // The deepest part of the path that exists says why the rest could not be made.
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString missing;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing) break;
        missing = existing;
        existing = parent;
    }
    if (missing.isEmpty() && !QFileInfo(existing).isDir())
        return QStringLiteral("%1: esiste un file con lo stesso nome.").arg(message);
    if (!QFileInfo(existing).isDir())
        return QStringLiteral("%1: %2 è un file, non una cartella.").arg(message, existing);
    if (missing.isEmpty()) return QStringLiteral("%1.").arg(message);
    // The system's own reason, asked again of the folder that could not be made.
    errno = 0;
    if (::mkdir(QFile::encodeName(missing).constData(), 0700) == 0) {
        ::rmdir(QFile::encodeName(missing).constData());
        return QStringLiteral("%1.").arg(message);
    }
    const int code = errno;
    return io::ConMotivo(message, qt_error_string(code), io::CausaDiErrno(code));
}

void EnsureOwnerFolder(const QString &path)
{
    if (!MakeOwnerFolder(path)) throw Error(FolderNotMade(path));
}

QString EnsurePrivateFolder()
{
    const QString path = QDir(EnsureDataFolder()).filePath(QStringLiteral("PRIV"));
    if (!MakeOwnerFolder(path) || !QFileInfo(path).isWritable())
        throw Error(QStringLiteral("Impossibile creare la cartella privata %1").arg(path));
    return path;
}

} // namespace db
