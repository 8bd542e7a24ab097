/*
 * Exercises the connection layer on its two engines, a Firebird database reached through two
 * connections and the SQLite "Local" one. Tests build their own tables, run statements through
 * Database and compare the values, metadata or error text that come back. Messages are captured by
 * turning a thrown db::Error into a string, so success and failure can be compared in the same
 * way. The transaction tests depend on the order in which the two connections start, write and
 * commit, while the parameter and metadata tests run one body over both engines.
 */
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

using db::Database;

namespace {

// COPPIE declares B before A but keys on (A, B), and its index runs (C, B). Key, index and column
// order therefore all differ, and a metadata answer given in column order would fail the tests.
const QList<db::SchemaScript> Schema = {
    {QStringLiteral("001_righe.sql"),
     QStringLiteral("CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(40));\n"
                    "CREATE TABLE COPPIE (B VARCHAR(10) NOT NULL, A INTEGER NOT NULL, C INTEGER,\n"
                    "  PRIMARY KEY (A, B));\n"
                    "CREATE INDEX COPPIE_CB ON COPPIE (C, B);\n")},
};

// The same tables on the SQLite "Local" database.
void CreateLocalTables(Database &local)
{
    local.ExecSQL("CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(40))");
    // Must keep the columns, key and index of the COPPIE in Schema, because the metadata test
    // expects the same answers from both engines.
    local.ExecSQL(
        "CREATE TABLE COPPIE (B VARCHAR(10) NOT NULL, A INTEGER NOT NULL, C INTEGER, PRIMARY KEY (A, B))");
    local.ExecSQL("CREATE INDEX COPPIE_CB ON COPPIE (C, B)");
}

// The table name is joined into the SQL, since an identifier cannot be bound as a parameter; pass
// only fixed names.
int Count(Database &database, const QString &table)
{
    return database.SelectValue("SELECT COUNT(*) FROM " + table).toInt();
}

// Runs the action and returns the message of the db::Error it throws. An exception of another type
// is not caught here and fails the calling test.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const db::Error &error) {
        return error.Message();
    }
    // A marker rather than an empty string: it matches no expected message, and a test can compare
    // with it to require success.
    return QStringLiteral("<no error>");
}

} // namespace

class ConnectionTest : public test::DataFolderTest {};

TEST_F(ConnectionTest, TwoConnectionsOnOneFileKeepTheirOwnTransactions)
{
    test::Company company = test::MakeCompany(Schema);
    Database &main = *company.varnetica;
    Database &system = *company.system;

    main.StartTransaction();
    main.ExecSQL("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)", {1, "documento"});
    // Starts while the main connection holds an uncommitted insert. The two rows have different
    // keys, so neither insert waits for the other.
    system.StartTransaction();
    system.ExecSQL("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)", {2, "contatore"});
    system.Commit();
    // Read committed: the main transaction sees what System committed after it began, and
    // may change it without an update conflict.
    EXPECT_EQ(Count(main, "RIGHE"), 2);
    // ExecSQL returns the number of rows changed, so 1 shows that the row committed by the other
    // connection was really updated.
    EXPECT_EQ(main.ExecSQL("UPDATE RIGHE SET NOTE = ? WHERE ID = ?", {"cambiato", 2}), 1);
    // Undoes both the insert of row 1 and the change to row 2. Row 2 itself stays, with
    // "contatore", because the other connection committed it.
    main.Rollback();
    EXPECT_FALSE(main.InTransaction());

    EXPECT_EQ(Count(main, "RIGHE"), 1);
    EXPECT_EQ(main.SelectValue("SELECT NOTE FROM RIGHE WHERE ID = 2").toString(), "contatore");
    // A missing row and a null NOTE both read as null here; the count of 1 above is what shows
    // that row 1 is gone.
    EXPECT_TRUE(main.SelectValue("SELECT NOTE FROM RIGHE WHERE ID = 1").isNull());
}

TEST_F(ConnectionTest, RowLockedByTheOtherConnectionFailsAtOnce)
{
    // Both connections live in one thread: waiting for the other's lock would never end.
    test::Company company = test::MakeCompany(Schema);
    // Run outside a transaction, so the row is already committed when the main connection updates
    // it; otherwise that update would find no row to lock.
    company.system->ExecSQL("INSERT INTO RIGHE (ID, NOTE) VALUES (1, 'x')");
    company.varnetica->StartTransaction();
    company.varnetica->ExecSQL("UPDATE RIGHE SET NOTE = 'main' WHERE ID = 1");
    // Has to run before the main connection commits, while its update still holds the row.
    const QString message =
        ErrorOf([&] { company.system->ExecSQL("UPDATE RIGHE SET NOTE = 'system' WHERE ID = 1"); });
    EXPECT_EQ(message, "Il record è in corso di modifica da un'altra postazione: riprovare più tardi.");
    company.varnetica->Commit();
    EXPECT_EQ(company.system->SelectValue("SELECT NOTE FROM RIGHE WHERE ID = 1").toString(), "main");
}

TEST_F(ConnectionTest, ClosingAbandonsTheOpenTransaction)
{
    test::Company company = test::MakeCompany(Schema);
    company.varnetica->StartTransaction();
    company.varnetica->ExecSQL("INSERT INTO RIGHE (ID) VALUES (1)");
    company.varnetica->Close();
    EXPECT_FALSE(company.varnetica->InTransaction());
    // Counted through the other connection, as the first one is closed. The count after reopening
    // shows that the same object can be used again and brings nothing back.
    EXPECT_EQ(Count(*company.system, "RIGHE"), 0);
    company.varnetica->Open();
    EXPECT_EQ(Count(*company.varnetica, "RIGHE"), 0);
}

TEST_F(ConnectionTest, ErrorsCarryTheServerMessage)
{
    test::Company company = test::MakeCompany(Schema);
    auto local = test::MakeLocal();
    // The expected text is only a fragment, since the server's message holds more than that. The
    // database pointers are borrowed from company and local, which outlive the loop.
    const struct {
        Database *database;
        QString sql;
        QString expected;
    } cases[] = {
        {company.varnetica.get(), "SELECT * FROM NON_ESISTE", "Table unknown"},
        {company.varnetica.get(), "INSERT INTO RIGHE (ID) VALUES (NULL)", "ID"},
        {company.varnetica.get(), "SELEC 1 FROM RDB$DATABASE", "Token unknown"},
        {local.get(), "SELECT * FROM NON_ESISTE", "La tabella NON_ESISTE non esiste."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.sql));
        const QString message = ErrorOf([&] { c.database->ExecSQL(c.sql); });
        EXPECT_TRUE(message.contains(c.expected)) << qPrintable(message);
    }
    // Transactions do not nest: a second start on the same connection throws.
    company.varnetica->StartTransaction();
    EXPECT_THROW(company.varnetica->StartTransaction(), db::Error);
}

// SQLite speaks English: what it says reaches the user in Italian, whatever the statement.
TEST_F(ConnectionTest, LocalStoreErrorsReadInItalian)
{
    auto local = test::MakeLocal();
    CreateLocalTables(*local);
    local->ExecSQL("INSERT INTO RIGHE (ID, NOTE) VALUES (1, 'a')");
    local->ExecSQL("INSERT INTO RIGHE (ID, NOTE) VALUES (2, 'b')");
    // Here whole messages are compared. The 'x' case relies on ID being an INTEGER PRIMARY KEY,
    // the one kind of column where an ordinary SQLite table refuses text instead of storing it.
    const struct {
        QString sql;
        QString expected;
    } cases[] = {
        {"SELECT NESSUNO FROM RIGHE", "Il campo NESSUNO non esiste."},
        {"INSERT INTO RIGHE (ID, NOTE) VALUES ('x', 'c')",
         "Un valore non è del tipo richiesto dal suo campo."},
        {"SELEC 1", "Errore interno del database: l'operazione non è stata eseguita."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.sql));
        EXPECT_EQ(ErrorOf([&] { local->ExecSQL(c.sql); }), c.expected);
    }
    // A result still being read holds its table: dropping it is refused, in Italian.
    QSqlQuery reading = local->Run("SELECT ID FROM RIGHE ORDER BY ID");
    // Stopping at the first of two rows keeps the statement active. SQLite then refuses the drop
    // even though COPPIE is not the table being read.
    ASSERT_TRUE(reading.next());
    EXPECT_EQ(
        ErrorOf([&] { local->ExecSQL("DROP TABLE COPPIE"); }),
        "Una tabella di lavoro è ancora in uso in questa postazione: l'operazione non è stata eseguita.");
}

// A dataset half way through its rows is no reason for SQLite to refuse dropping a table: its
// cursor lets go and reads on where it was.
TEST_F(ConnectionTest, ALocalDropWaitsForNoHalfReadDataset)
{
    auto local = test::MakeLocal();
    CreateLocalTables(*local);
    for (int id = 1; id <= 3; ++id)
        local->ExecSQL("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)", {id, QStringLiteral("n%1").arg(id)});
    db::Table righe(local.get(), "RIGHE");
    righe.Open();
    ASSERT_EQ(righe.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(ErrorOf([&] { local->ExecSQL("DROP TABLE COPPIE"); }), QStringLiteral("<no error>"));
    QList<int> ids;
    // Goes on from the current row without calling First(), so 1, 2, 3 shows that the drop neither
    // moved the dataset nor lost or repeated a row.
    for (; !righe.Eof(); righe.Next())
        ids << righe.FieldByName("ID").AsInteger();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
}

TEST_F(ConnectionTest, ParametersBindByPositionAndByName)
{
    test::Company company = test::MakeCompany(Schema);
    auto local = test::MakeLocal();
    CreateLocalTables(*local);
    for (Database *database : {company.varnetica.get(), local.get()}) {
        SCOPED_TRACE(qPrintable(database->Name()));
        database->ExecSQL("INSERT INTO RIGHE (ID, NOTE) VALUES (:id, :note)",
                          {1, QStringLiteral("Società € ':x'")});
        // The null note becomes ':x' through COALESCE in the count below, so row 2 differs from
        // "nessuna" just as row 1 does. With :id = 1 the condition covers IDs 1 and 2, giving 2.
        database->ExecSQL("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)", {2, QVariant()});
        EXPECT_EQ(database->SelectValue("SELECT NOTE FROM RIGHE WHERE ID = ?", {1}).toString(),
                  QStringLiteral("Società € ':x'"));
        EXPECT_TRUE(database->SelectValue("SELECT NOTE FROM RIGHE WHERE ID = ?", {2}).isNull());
        // A repeated name takes one value; ":x" inside quotes and comments is text.
        EXPECT_EQ(
            database
                ->SelectValue("SELECT COUNT(*) FROM RIGHE /* :commento */ WHERE (ID = :id OR ID = :id + 1) "
                              "AND COALESCE(NOTE, ':x') <> :nota",
                              {1, "nessuna"})
                .toInt(),
            2);
        // Two different names need two values, unlike the repeated :id above.
        EXPECT_THROW(database->SelectValue("SELECT COUNT(*) FROM RIGHE WHERE ID = :a OR ID = :b", {1}),
                     db::Error);
        // A "?" left without its value is an error, not a null.
        EXPECT_THROW(database->SelectValue("SELECT COUNT(*) FROM RIGHE WHERE ID = ?"), db::Error);
    }
}

TEST_F(ConnectionTest, MetadataOfBothEngines)
{
    test::Company company = test::MakeCompany(Schema);
    auto local = test::MakeLocal();
    CreateLocalTables(*local);
    for (Database *database : {company.varnetica.get(), local.get()}) {
        SCOPED_TRACE(qPrintable(database->Name()));
        EXPECT_EQ(database->PrimaryKey("coppie"), QStringList({"A", "B"}));
        EXPECT_EQ(database->PrimaryKey("RIGHE"), QStringList({"ID"}));
        EXPECT_EQ(database->IndexFields("coppie", "coppie_cb"), QStringList({"C", "B"}));
        // An unknown index throws, whereas asking for the columns of an unknown table gives an
        // empty list.
        EXPECT_THROW(database->IndexFields("coppie", "manca"), db::Error);
        EXPECT_TRUE(database->TableExists("righe"));
        EXPECT_TRUE(database->TableExists("Righe"));
        EXPECT_FALSE(database->TableExists("manca"));
        // Views count as tables for TableExists. Checking again after the drop shows that the
        // earlier answer is not kept.
        database->ExecSQL("CREATE VIEW VISTA AS SELECT A FROM COPPIE");
        EXPECT_TRUE(database->TableExists("vista"));
        database->ExecSQL("DROP VIEW VISTA");
        EXPECT_FALSE(database->TableExists("vista"));
        EXPECT_GE(database->Columns("coppie").indexOf("C"), 0);
        EXPECT_TRUE(database->Columns("manca").isEmpty());

        // A table made again with another key and columns is not answered from the cache.
        database->ExecSQL("DROP TABLE COPPIE");
        database->ExecSQL("CREATE TABLE COPPIE (B VARCHAR(10) NOT NULL PRIMARY KEY, A INTEGER)");
        EXPECT_EQ(database->PrimaryKey("COPPIE"), QStringList({"B"}));
        EXPECT_EQ(database->Columns("COPPIE").indexOf("C"), -1);
        EXPECT_EQ(database->Columns("COPPIE").count(), 2);
    }
}

TEST_F(ConnectionTest, OpeningFollowsTheAliasOfItsName)
{
    Database local("Local");
    local.Open();
    EXPECT_TRUE(QFileInfo::exists(QDir(db::DataFolder()).filePath("Local/Local.sqlite")));
    EXPECT_EQ(local.GetEngine(), db::Engine::SQLite);

    // Nothing in this test creates a database for this name, so Open must fail, and the object
    // must stay disconnected.
    Database missing("Varnetica");
    const QString message = ErrorOf([&] { missing.Open(); });
    EXPECT_TRUE(message.startsWith("Database non trovato")) << qPrintable(message);
    EXPECT_FALSE(missing.Connected());
}
