/*
 * Checks the registry of database aliases, a JSON file in the data folder that Load reads, or
 * creates with defaults when absent. Find looks up a name in any case, Set puts a changed or new
 * alias into the registry in memory, and Save writes it for the next Load. An alias also tells
 * whether its database text means a local file or a server, and resolves relative paths against
 * the data folder. The later tests cover the private folder and the file modes, which must shut
 * out everybody but the owner.
 */
#include "platform/db/Alias.h"
#include "platform/db/Error.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using db::Alias;
using db::AliasRegistry;
using db::Engine;

// Each test needs a data folder without an alias file: the first asserts that it is missing, and
// others write their own before loading.
class AliasTest : public test::DataFolderTest {};

TEST_F(AliasTest, FirstLoadWritesTheStandingDefaults)
{
    ASSERT_FALSE(QFileInfo::exists(AliasRegistry::FilePath()));
    const AliasRegistry registry = AliasRegistry::Load();
    EXPECT_TRUE(QFileInfo::exists(AliasRegistry::FilePath()));
    EXPECT_EQ(QFileInfo(AliasRegistry::FilePath()).absolutePath(), db::DataFolder());

    const QDir data(db::DataFolder());
    struct Expected {
        const char *name;
        Engine engine;
        QString path;
        const char *user;
    };
    // Varnetica and System name the same database file, so two aliases can reach one set of data.
    const Expected expected[] = {
        {"Varnetica", Engine::Firebird, data.filePath("db/Varnetica.fdb"), "SYSDBA"},
        {"System", Engine::Firebird, data.filePath("db/Varnetica.fdb"), "SYSDBA"},
        {"Supporto", Engine::Firebird, data.filePath("db/Supporto.fdb"), "SYSDBA"},
        {"Local", Engine::SQLite, data.filePath("Local/Local.sqlite"), ""},
    };
    ASSERT_EQ(registry.Aliases().size(), 4);
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        const Alias alias = registry.Find(QString::fromLatin1(e.name));
        EXPECT_EQ(alias.engine, e.engine);
        EXPECT_EQ(alias.ResolvedDatabase(), e.path);
        EXPECT_EQ(alias.user, QLatin1String(e.user));
        EXPECT_TRUE(alias.password.isEmpty());
        // Only Firebird aliases with a local path count as embedded; the SQLite one does not,
        // although it is a local file too.
        EXPECT_EQ(alias.IsEmbedded(), e.engine == Engine::Firebird);
    }
}

TEST_F(AliasTest, ChangesPersistAndTheFileIsPrivate)
{
    AliasRegistry registry = AliasRegistry::Load();
    Alias server = registry.Find(QStringLiteral("varnetica")); // names match in any case
    server.database = QStringLiteral("negozio/3051:/srv/dati/Negozio.fdb");
    // The euro sign, the apostrophe and the double quote make sure that non-ASCII text and JSON
    // escaping survive the trip through the file.
    server.password = QStringLiteral("s3gr€to'\"");
    // Find gave a copy here, so the changes reach the registry only through Set, and the file only
    // through Save.
    registry.Set(server);
    Alias extra;
    extra.name = QStringLiteral("Filiale");
    extra.database = QStringLiteral("/srv/filiale.fdb");
    registry.Set(extra);
    registry.Save();

    const AliasRegistry reloaded = AliasRegistry::Load();
    // Four defaults plus Filiale: setting Varnetica again replaced its entry instead of adding a
    // second one.
    EXPECT_EQ(reloaded.Aliases().size(), 5);
    const Alias read = reloaded.Find(QStringLiteral("Varnetica"));
    EXPECT_EQ(read.database, server.database);
    EXPECT_EQ(read.password, server.password);
    EXPECT_FALSE(read.IsEmbedded());
    EXPECT_TRUE(reloaded.Contains(QStringLiteral("Filiale")));
    // The mask covers the read, write and execute bits of group and others in Qt's permission
    // layout.
    EXPECT_EQ(QFile::permissions(AliasRegistry::FilePath()) & 0x0077, 0); // nobody but the owner

    try {
        reloaded.Find(QStringLiteral("Sconosciuto"));
        FAIL() << "no error for an unknown alias";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Alias non definito: Sconosciuto"));
    }
}

// A file written for a server workstation without "Local" still opens the workstation's own
// store; a company alias it lacks is named.
TEST_F(AliasTest, AFileWithoutLocalTakesTheDefaultOne)
{
    // The folder has to exist before the file can be opened for writing, and the file must be
    // there before Load, which would otherwise write the defaults.
    QDir().mkpath(db::DataFolder());
    QFile file(AliasRegistry::FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"aliases": [{"name": "Varnetica", "engine": "firebird", "database": "srv:/dati/V.fdb",
                  "user": "SYSDBA", "password": "x"}]})");
    file.close();
    const AliasRegistry registry = AliasRegistry::Load();
    const Alias local = registry.Find(QStringLiteral("Local"));
    EXPECT_EQ(local.engine, db::Engine::SQLite);
    EXPECT_EQ(local.database, QStringLiteral("Local/Local.sqlite"));
    // Only Local is filled in from the defaults; other missing names stay undefined.
    EXPECT_THROW(registry.Find(QStringLiteral("Supporto")), db::UndefinedAlias);
}

TEST_F(AliasTest, UnreadableFileIsAnError)
{
    QDir().mkpath(db::DataFolder());
    QFile file(AliasRegistry::FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Text that is not JSON must raise an error, not be quietly replaced by the defaults.
    file.write("[Varnetica]\npath=x\n");
    file.close();
    EXPECT_THROW(AliasRegistry::Load(), db::Error);
}

TEST_F(AliasTest, EmbeddedOrServerFromTheDatabaseText)
{
    // A host before a colon, with or without a port, marks a server, and its text is passed on
    // unchanged. In "server:C:\\Dati\\Varnetica.fdb" the second colon belongs to the drive on the
    // server. Without a host, a relative path is joined to the data folder and an absolute one is
    // kept.
    const struct {
        const char *database;
        bool embedded;
        QString resolved;
    } cases[] = {
        {"db/Varnetica.fdb", true, QDir(db::DataFolder()).filePath("db/Varnetica.fdb")},
        {"/srv/dati/Varnetica.fdb", true, "/srv/dati/Varnetica.fdb"},
        {"server:/srv/dati/Varnetica.fdb", false, "server:/srv/dati/Varnetica.fdb"},
        {"192.168.1.10/3051:/srv/dati/Varnetica.fdb", false, "192.168.1.10/3051:/srv/dati/Varnetica.fdb"},
        {"server:C:\\Dati\\Varnetica.fdb", false, "server:C:\\Dati\\Varnetica.fdb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.database);
        Alias alias;
        alias.database = QString::fromLatin1(c.database);
        EXPECT_EQ(alias.IsEmbedded(), c.embedded);
        EXPECT_EQ(alias.ResolvedDatabase(), c.resolved);
    }
    Alias local;
    local.engine = Engine::SQLite;
    local.database = QStringLiteral("Local/Local.sqlite");
    EXPECT_FALSE(local.IsEmbedded());
}

TEST_F(AliasTest, PrivateFolderIsCreatedUnderTheDataFolder)
{
    const QString expected = QDir(db::DataFolder()).filePath("PRIV");
    EXPECT_EQ(db::EnsurePrivateFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(db::EnsurePrivateFolder(), expected); // already there
}

TEST_F(AliasTest, PrivateFolderBlockedByAFileIsAnError)
{
    QDir().mkpath(db::DataFolder());
    // A plain file already holding the folder's name makes it impossible to create the folder.
    QFile blocker(QDir(db::DataFolder()).filePath("PRIV"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(db::EnsurePrivateFolder(), db::Error);
}

TEST_F(AliasTest, WideModesAreNarrowedAtStartAndNewFoldersArePrivate)
{
    // An older installation left the folder and the aliases open to everybody.
    QDir().mkpath(db::DataFolder());
    AliasRegistry::Load();
    const auto all = QFileDevice::Permissions(0x7777);
    ASSERT_TRUE(QFile::setPermissions(db::DataFolder(), all));
    // The file gets read and write for everybody but no execute bits, while the folder keeps them
    // all.
    ASSERT_TRUE(QFile::setPermissions(AliasRegistry::FilePath(), all & ~QFileDevice::Permissions(0x1111)));

    AliasRegistry::Load(); // what every start does first
    EXPECT_EQ(QFile::permissions(db::DataFolder()) & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(AliasRegistry::FilePath()) & 0x0077, 0);

    const QString priv = db::EnsurePrivateFolder();
    const QString nested = QDir(db::DataFolder()).filePath(QStringLiteral("db/anni/2026"));
    ASSERT_TRUE(db::MakeOwnerFolder(nested));
    // The intermediate folder "db" is checked as well as the deepest one, since a private leaf
    // under an open parent would not be enough.
    for (const QString &folder : {priv, QDir(db::DataFolder()).filePath(QStringLiteral("db")), nested}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0);
        // Without the owner's execute bit the folder could not be entered, so narrowing must leave
        // it in place.
        EXPECT_TRUE(QFile::permissions(folder) & QFileDevice::ExeOwner);
    }
}
