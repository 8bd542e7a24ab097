/*
 * Covers the path of a schema from script text to database: the splitter cuts a script into
 * statements, EnsureDatabase creates a missing database and applies the scripts, and ApplySchema
 * runs those not yet recorded in SCHEMA_VERSION and returns how many it ran. The fixture tests
 * work in the data folder, on Firebird and SQLite databases, and also check what remains after a
 * failing script. The last test needs a Firebird server and is skipped without one.
 */
#include "datamodel/SchemaScripts.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

using db::Database;
using db::SchemaScript;

// The splitter drops comments, empty statements and the SET lines for dialect, names and
// terminator, but keeps COMMIT. Semicolons in quotes or comments do not split, and a last
// statement without a terminator still counts. SET TERM works in any case and with a terminator of
// several characters, such as !!, and leaves the semicolons of a procedure body alone. A line
// comment inside a body goes, its line break stays.
TEST(SchemaSplitTest, StatementsAsIsqlReadsThem)
{
    const struct {
        const char *script;
        QStringList expected;
    } cases[] = {
        {"CREATE TABLE A (X INTEGER);\n\nINSERT INTO A VALUES (1) ;",
         {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}},
        {"-- header; with a semicolon\n/* block; comment */ SELECT 1 FROM RDB$DATABASE; -- tail;\n",
         {"SELECT 1 FROM RDB$DATABASE"}},
        {"INSERT INTO A VALUES ('a;b -- c /* d */ ''e;'); SELECT \"x;y\" FROM A;",
         {"INSERT INTO A VALUES ('a;b -- c /* d */ ''e;')", "SELECT \"x;y\" FROM A"}},
        {"SET SQL DIALECT 3;\nSET NAMES UTF8;\nCOMMIT WORK;\nSELECT 1 FROM RDB$DATABASE",
         {"COMMIT WORK", "SELECT 1 FROM RDB$DATABASE"}},
        {"SET TERM ^ ;\nCREATE PROCEDURE P RETURNS (N INTEGER) AS\nBEGIN\n  N = 1; -- one;\n  "
         "SUSPEND;\nEND^\n"
         "SET TERM ; ^\nSELECT N FROM P;",
         {"CREATE PROCEDURE P RETURNS (N INTEGER) AS\nBEGIN\n  N = 1; \n  SUSPEND;\nEND", "SELECT N FROM P"}},
        {"set term !! ;\nEXECUTE BLOCK AS BEGIN END!!\nset term ;!!\n;;", {"EXECUTE BLOCK AS BEGIN END"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(db::SplitStatements(QString::fromUtf8(c.script)), c.expected);
    }
}

namespace {

// The COMMIT in the middle is needed: Firebird lets a new table be used only after the transaction
// that created it has committed, and the INSERT follows in the same script. The semicolon in the
// description checks that quoted text reaches the table whole.
const SchemaScript Tables{QStringLiteral("001_tabelle.sql"),
                          QStringLiteral("SET SQL DIALECT 3;\n"
                                         "CREATE TABLE ARTICOLI (COD_ART INTEGER NOT NULL PRIMARY KEY,\n"
                                         "  DESCRIZIONE VARCHAR(40), PREZZO DOUBLE PRECISION);\n"
                                         "CREATE GENERATOR GEN_ARTICOLI;\n"
                                         "COMMIT;\n"
                                         "INSERT INTO ARTICOLI VALUES (1, 'Vite; M4', 0.1);\n")};
// Uses the table of the first script: applied after it whatever the order of the list.
const SchemaScript Procedures{
    QStringLiteral("002_procedure.sql"),
    QStringLiteral("SET TERM ^ ;\n"
                   "CREATE PROCEDURE NUOVO_ARTICOLO (DES VARCHAR(40))\n"
                   "  RETURNS (CODICE INTEGER) AS\n"
                   "BEGIN\n"
                   "  CODICE = GEN_ID(GEN_ARTICOLI, 1) + 1;\n"
                   "  INSERT INTO ARTICOLI (COD_ART, DESCRIZIONE) VALUES (:CODICE, :DES);\n"
                   "  SUSPEND;\n"
                   "END^\n"
                   "SET TERM ; ^\n")};

// Sorted by name, so the result tells which scripts are recorded, not the order in which they ran.
QStringList AppliedScripts(Database &database)
{
    QStringList names;
    QSqlQuery query = database.Run("SELECT SCRIPT FROM SCHEMA_VERSION ORDER BY SCRIPT");
    while (query.next())
        names << query.value(0).toString();
    return names;
}

} // namespace

class SchemaTest : public test::DataFolderTest {};

TEST_F(SchemaTest, MissingDatabaseIsCreatedAndTheSchemaAppliedOnce)
{
    const QString file = QDir(db::DataFolder()).filePath("db/Varnetica.fdb");
    ASSERT_FALSE(QFileInfo::exists(file));
    {
        Database main("Varnetica");
        // The list is given in reverse on purpose. Creating the procedure fails without the
        // ARTICOLI table, so success shows that the scripts ran in the order of their names.
        db::EnsureDatabase(main, {Procedures, Tables});
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(AppliedScripts(main), QStringList({"001_tabelle.sql", "002_procedure.sql"}));
        EXPECT_EQ(main.SelectValue("SELECT DESCRIZIONE FROM ARTICOLI WHERE COD_ART = 1").toString(),
                  "Vite; M4");
        main.StartTransaction();
        // Selecting from this procedure also inserts a row, so it runs in an explicit transaction
        // and is committed. The generator starts from 0, so the first code is 1 + 1 = 2, clear of
        // the row with key 1 that the first script inserted.
        EXPECT_EQ(main.SelectValue("SELECT CODICE FROM NUOVO_ARTICOLO(?)", {"Dado"}).toInt(), 2);
        main.Commit();
        // The schema went in without synchronous writes; the company data must not.
        EXPECT_EQ(main.SelectValue("SELECT MON$FORCED_WRITES FROM MON$DATABASE").toInt(), 1);
    }
    // The second connection of the file may already be open.
    Database system("System");
    system.Open();
    Database again("Varnetica");
    db::EnsureDatabase(again, {Tables, Procedures});
    EXPECT_EQ(db::ApplySchema(again, {Tables, Procedures}), 0);
    // One row from the first script and one from the procedure: opening the database again neither
    // recreated it nor repeated the INSERT.
    EXPECT_EQ(again.SelectValue("SELECT COUNT(*) FROM ARTICOLI").toInt(), 2);

    const SchemaScript added{"003_indice.sql", "CREATE INDEX ARTICOLI_DES ON ARTICOLI (DESCRIZIONE);"};
    // Only the new script counts, as the other two are already recorded.
    EXPECT_EQ(db::ApplySchema(again, {Tables, Procedures, added}), 1);
    EXPECT_EQ(again.IndexFields("ARTICOLI", "ARTICOLI_DES"), QStringList({"DESCRIZIONE"}));
}

TEST_F(SchemaTest, FailingScriptLeavesNothingAndIsNotRecorded)
{
    Database main("Varnetica");
    db::EnsureDatabase(main, {Tables});
    // The first statement is valid and the second fails because ARTICOLI exists, so NUOVA would
    // remain if the script were not undone as a whole.
    const SchemaScript broken{"002_rotto.sql",
                              "CREATE TABLE NUOVA (X INTEGER);\nCREATE TABLE ARTICOLI (Y INTEGER);"};
    try {
        db::ApplySchema(main, {Tables, broken});
        FAIL() << "no error";
    } catch (const db::Error &error) {
        // The message must name both the script and the statement that failed.
        EXPECT_TRUE(error.Message().contains("002_rotto.sql")) << qPrintable(error.Message());
        EXPECT_TRUE(error.Message().contains("CREATE TABLE ARTICOLI (Y INTEGER)"))
            << qPrintable(error.Message());
    }
    // The connection is left with no transaction open, and the script applied earlier stays
    // recorded.
    EXPECT_FALSE(main.InTransaction());
    EXPECT_FALSE(main.TableExists("NUOVA"));
    EXPECT_EQ(AppliedScripts(main), QStringList({"001_tabelle.sql"}));
}

// A creation cut short by a failing script leaves no file under the database's name, so the
// next start creates it again instead of failing on a half-made one.
TEST_F(SchemaTest, CreationCutShortLeavesNoDatabaseAndTheNextOneSucceeds)
{
    const QDir folder(QDir(db::DataFolder()).filePath("db"));
    const SchemaScript broken{"002_rotto.sql", "CREATE TABLE ARTICOLI (Y INTEGER);"};
    {
        Database main("Varnetica");
        EXPECT_THROW(db::EnsureDatabase(main, {Tables, broken}), db::Error);
        EXPECT_FALSE(main.Connected());
    }
    // No file at all may remain in the folder, under whatever name the creation was working.
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList());
    Database main("Varnetica");
    db::EnsureDatabase(main, {Tables});
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList({"Varnetica.fdb"}));
    EXPECT_EQ(AppliedScripts(main), QStringList({"001_tabelle.sql"}));
    // The second attempt must also end with synchronous writes on, like a creation that succeeds
    // at once.
    EXPECT_EQ(main.SelectValue("SELECT MON$FORCED_WRITES FROM MON$DATABASE").toInt(), 1);
}

TEST_F(SchemaTest, ExistingFileIsNeverCreatedAgain)
{
    Database main("Varnetica");
    db::EnsureDatabase(main, {Tables});
    main.Close();
    // Creating over an existing file is an error and not a replacement. The row counted after
    // reopening shows that the data is still there.
    EXPECT_THROW(db::CreateFirebirdDatabase(main.GetAlias()), db::Error);
    main.Open();
    EXPECT_EQ(main.SelectValue("SELECT COUNT(*) FROM ARTICOLI").toInt(), 1);
}

TEST_F(SchemaTest, LocalDatabaseGetsItsScriptsToo)
{
    Database local("Local");
    const SchemaScript preferiti{"001_preferiti.sql", "CREATE TABLE PREFERITI (NOME VARCHAR(30));"};
    db::EnsureDatabase(local, {preferiti});
    // The table was created as PREFERITI, so the lookup by name must ignore case on SQLite too.
    EXPECT_TRUE(local.TableExists("Preferiti"));
    EXPECT_EQ(db::ApplySchema(local, {preferiti}), 0);
}

TEST_F(SchemaTest, BuiltInSchemasApplyToNewDatabases)
{
    Database main("Varnetica");
    db::EnsureDatabase(main, CompanySchemaScripts());
    // Applying the same scripts a second time finds nothing left to do.
    EXPECT_EQ(db::ApplySchema(main, CompanySchemaScripts()), 0);
    Database support("Supporto");
    db::EnsureDatabase(support, SupportSchemaScripts());
    EXPECT_TRUE(QFileInfo::exists(QDir(db::DataFolder()).filePath("db/Supporto.fdb")));
    Database local("Local");
    db::EnsureDatabase(local, LocalSchemaScripts());
    // The list database gets its alias by hand, set before EnsureDatabase opens it.
    db::Alias listAlias;
    listAlias.name = "Elenco";
    listAlias.engine = db::Engine::SQLite;
    listAlias.database = "Elenco.sqlite";
    Database list(listAlias.name);
    list.SetAlias(listAlias);
    db::EnsureDatabase(list, CompanyListSchemaScripts());
    // The four databases, two on Firebird and two on SQLite, stay open side by side.
    for (Database *database : {&main, &support, &local, &list})
        EXPECT_TRUE(database->Connected()) << qPrintable(database->Name());
}

TEST_F(SchemaTest, ServerHelperReachesTheTestServer)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "V2K_FB_SERVER not set: no Firebird server for this run";

    // A database created through the server, and one prepared by the helper with a schema.
    ASSERT_TRUE(QDir().mkpath(db::DataFolder()));
    const QString created = QDir(db::DataFolder()).filePath("creato.fdb");
    // Only creates the file; the connection is opened separately below, with the same server
    // alias.
    db::CreateFirebirdDatabase(test::ServerAlias(created));
    Database direct("Varnetica");
    direct.SetAlias(test::ServerAlias(created));
    direct.Open();
    // The protocol reported for this connection shows that it really goes over the network and not
    // through an embedded engine.
    EXPECT_EQ(direct
                  .SelectValue("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                               "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")
                  .toString()
                  .trimmed(),
              "TCPv4");

    // Two workstations on one company: what one commits the other reads.
    const db::Alias alias = test::MakeServerDatabase("Negozio.fdb", {Tables});
    Database first("Varnetica"), second("Varnetica");
    first.SetAlias(alias);
    second.SetAlias(alias);
    first.StartTransaction();
    first.ExecSQL("INSERT INTO ARTICOLI (COD_ART, DESCRIZIONE) VALUES (?, ?)", {2, "Rondella"});
    // Still only the row from the script: the insert is not committed yet. The second connection
    // opens no transaction of its own, so its next read can see the row once the first has
    // committed.
    EXPECT_EQ(second.SelectValue("SELECT COUNT(*) FROM ARTICOLI").toInt(), 1);
    first.Commit();
    EXPECT_EQ(second.SelectValue("SELECT DESCRIZIONE FROM ARTICOLI WHERE COD_ART = 2").toString(),
              "Rondella");
}
