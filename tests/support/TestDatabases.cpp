#include "support/TestDatabases.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace test {

namespace {

// Path of an embedded database with the given schema, built on first request. Test processes
// run in parallel: each builds under its own name and renames the result into place.
QString SchemaTemplate(const QList<db::SchemaScript> &scripts)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView("schema template 4"));
    for (const db::SchemaScript &script : scripts) {
        hash.addData(script.name.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(script.text.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("test-cache"));
    const QString path =
        QDir(folder).filePath(QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".fdb"));
    if (QFileInfo::exists(path)) return path;

    const QString building = path + QStringLiteral(".%1.building").arg(QCoreApplication::applicationPid());
    QFile::remove(building);
    db::Alias alias;
    alias.name = QStringLiteral("Template");
    alias.database = building;
    alias.user = QStringLiteral("SYSDBA");
    {
        db::Database database(alias.name);
        database.SetAlias(alias);
        db::EnsureDatabase(database, scripts);
    }
    // Test databases need no synchronous writes: without them a commit does not wait for the
    // disk, which keeps the tests of many concurrent commits within their time. Switched in this
    // process, which fails loudly: a template left with them would slow every test that copies it.
    db::SetForcedWrites(alias, false);
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0)
        throw db::Error(QStringLiteral("Impossibile salvare il modello di database %1").arg(path));
    return path;
}

void CopyTemplate(const QList<db::SchemaScript> &scripts, const QString &target)
{
    const QString source = SchemaTemplate(scripts);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || QFileInfo::exists(target) ||
        !QFile::copy(source, target))
        throw db::Error(QStringLiteral("Impossibile preparare il database di prova %1").arg(target));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::unique_ptr<db::Database> OpenAlias(const db::Alias &alias)
{
    auto database = std::make_unique<db::Database>(alias.name);
    database->SetAlias(alias);
    database->Open();
    return database;
}

} // namespace

Company MakeCompany(const QList<db::SchemaScript> &scripts)
{
    const db::AliasRegistry aliases = db::AliasRegistry::Load();
    const db::Alias main = aliases.Find(QStringLiteral("Varnetica"));
    CopyTemplate(scripts, main.ResolvedDatabase());
    Company company;
    company.varnetica = OpenAlias(main);
    company.system = OpenAlias(aliases.Find(QStringLiteral("System")));
    return company;
}

void MakeEmbeddedDatabase(const db::Alias &alias, const QList<db::SchemaScript> &scripts)
{
    CopyTemplate(scripts, alias.ResolvedDatabase());
}

std::unique_ptr<db::Database> MakeLocal()
{
    return OpenAlias(db::AliasRegistry::Load().Find(QStringLiteral("Local")));
}

bool HasTestServer()
{
    return !qEnvironmentVariableIsEmpty("V2K_FB_SERVER");
}

db::Alias ServerAlias(const QString &path)
{
    db::Alias alias;
    alias.name = QStringLiteral("Varnetica");
    alias.database = qEnvironmentVariable("V2K_FB_SERVER") + QLatin1Char(':') + path;
    alias.user = qEnvironmentVariable("V2K_FB_SERVER_USER", QStringLiteral("SYSDBA"));
    alias.password = qEnvironmentVariable("V2K_FB_SERVER_PASSWORD");
    return alias;
}

db::Alias MakeServerDatabase(const QString &fileName, const QList<db::SchemaScript> &scripts)
{
    // The server runs on this machine, so the file is prepared here and reached through it.
    const QString path = QDir(db::DataFolder()).filePath(QStringLiteral("server/") + fileName);
    CopyTemplate(scripts, path);
    return ServerAlias(path);
}

} // namespace test
