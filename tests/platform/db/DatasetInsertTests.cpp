/*
 * Checks that, after Post, a Table's current row holds what Firebird really stored, with defaults,
 * padding, rounding and trigger changes included, and that a required column left empty is
 * refused. The fixture builds a scratch database with two tables for each test, and a test adds
 * the trigger or a further table itself before it opens its Table. Edits go through the Table,
 * while SQL run on the same Database tells what was written, so a row that is right only in memory
 * does not pass.
 */
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace db;

namespace {

// What an appended row shows after Post: the values the database stored, for every shape of
// the INSERT (which columns were given), inside and outside a transaction.
class DatasetInsertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = m_dir.filePath(QStringLiteral("t.fdb"));
        CreateFirebirdDatabase(alias);
        // A scratch database needs no synchronous writes: its commits need not wait for the disk.
        SetForcedWrites(alias, false);
        m_db = std::make_unique<Database>(QStringLiteral("Varnetica"));
        m_db->SetAlias(alias);
        m_db->Open();
        m_db->ExecSQL(QStringLiteral("CREATE GENERATOR GEN_RIGHE"));
        m_db->ExecSQL(QStringLiteral(
            "CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, CODICE CHAR(5), PREZZO NUMERIC(9,2), "
            "NOTE VARCHAR(20) DEFAULT 'nessuna', PESO DOUBLE PRECISION)"));
        m_db->ExecSQL(
            QStringLiteral("CREATE TABLE SEMPLICE (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20) "
                           "DEFAULT 'nessuna', PESO DOUBLE PRECISION)"));
    }

    // The doubling shows how often a row was written: a PESO of 1.5 reads 3.0 after one insert,
    // and a second write of the same row, updates included, would make it 6.0. The key comes from
    // the generator only when ID is null, so the program cannot know it before the INSERT has run.
    void AddTrigger()
    {
        m_db->ExecSQL(QStringLiteral(
            "CREATE TRIGGER RIGHE_BI FOR RIGHE ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN "
            "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_RIGHE, 1); NEW.PESO = NEW.PESO * 2; END"));
    }

    // The current row of the table holds what a fresh read of the row by its key gives.
    void ExpectStored(Table &table)
    {
        // The key is taken from the row under test, so an ID that was not read back finds no row
        // and fails the next check. Fields are compared by position, which needs the table's
        // fields in the column order of SELECT *.
        QSqlQuery stored = m_db->Run(QStringLiteral("SELECT * FROM RIGHE WHERE ID = ?"),
                                     {table.FieldByName(QStringLiteral("ID")).Value()});
        ASSERT_TRUE(stored.next());
        for (int i = 0; i < table.FieldCount(); ++i)
            EXPECT_EQ(table.FieldAt(i).Value(), stored.value(i))
                << table.FieldAt(i).FieldName().toStdString();
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the directory is removed only once the
    // Database object is gone.
    std::unique_ptr<Database> m_db;
};

} // namespace

TEST_F(DatasetInsertTest, PostedRowShowsWhatTheDatabaseStored)
{
    AddTrigger();
    Table table(m_db.get(), QStringLiteral("RIGHE"));
    table.Open();
    // Each pass posts two rows, one giving NOTE and one leaving it out.
    for (bool inTransaction : {true, false}) {
        if (inTransaction) m_db->StartTransaction();
        table.Append(); // every column the form can give
        table.FieldByName(QStringLiteral("CODICE")).SetAsString(QStringLiteral("AB"));
        // NUMERIC(9,2) keeps two decimals, so 1.005 cannot be stored as given and the row has to
        // show the rounded value. In the same way CHAR(5) pads the two letters of CODICE to five.
        table.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(1.005);
        table.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("data"));
        table.FieldByName(QStringLiteral("PESO")).SetAsFloat(1.5);
        table.Post();
        EXPECT_GT(table.FieldByName(QStringLiteral("ID")).AsInteger(), 0); // by the trigger
        ExpectStored(table);                                               // padded, rounded
        EXPECT_EQ(table.FieldByName(QStringLiteral("CODICE")).AsString().trimmed(), QStringLiteral("AB"));
        EXPECT_DOUBLE_EQ(table.FieldByName(QStringLiteral("PESO")).AsFloat(), 3.0); // changed by the trigger

        table.Append(); // another shape: the rest left to the database
        // A column default applies only when the INSERT does not name the column; an explicit null
        // would be stored as null. Finding 'nessuna' in NOTE therefore shows that columns not
        // given are left out of the statement, not sent as null.
        table.FieldByName(QStringLiteral("PESO")).SetAsFloat(2);
        table.Post();
        EXPECT_EQ(table.FieldByName(QStringLiteral("NOTE")).AsString(), QStringLiteral("nessuna"));
        EXPECT_TRUE(table.FieldByName(QStringLiteral("CODICE")).IsNull());
        EXPECT_DOUBLE_EQ(table.FieldByName(QStringLiteral("PESO")).AsFloat(), 4.0);
        ExpectStored(table);
        if (inTransaction) m_db->Commit();
    }
    // One row for each pass of the loop, the one that left NOTE to its default.
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RIGHE WHERE NOTE = 'nessuna'")).toInt(),
              2);
}

TEST_F(DatasetInsertTest, WithoutTriggersOnlyTheColumnsNotGivenAreReadBack)
{
    Table table(m_db.get(), QStringLiteral("SEMPLICE"));
    table.Open();
    m_db->StartTransaction();
    for (int id : {1, 2}) {
        table.Append();
        table.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
        // The first row leaves NOTE out and the second gives it, so the two need different INSERT
        // statements within one transaction.
        if (id == 2) table.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("data"));
        table.Post();
    }
    m_db->Commit();
    // There is no Refresh before these checks, so the default must already be in the row that Post
    // left behind. The Refresh further down then shows that the posted rows are not counted twice.
    table.First();
    EXPECT_EQ(table.FieldByName(QStringLiteral("NOTE")).AsString(), QStringLiteral("nessuna"));
    EXPECT_TRUE(table.FieldByName(QStringLiteral("PESO")).IsNull());
    table.Next();
    EXPECT_EQ(table.FieldByName(QStringLiteral("NOTE")).AsString(), QStringLiteral("data"));
    table.Refresh();
    EXPECT_EQ(table.RecordCount(), 2);
}

// A required number or date cleared by a form is refused by the server, naming the column, on an
// insert and on an update; nothing of the row is written. A column that takes null stores null.
TEST_F(DatasetInsertTest, ARequiredColumnClearedIsRefusedNotStoredAsZero)
{
    m_db->ExecSQL(QStringLiteral("CREATE TABLE OBBLIGO (ID INTEGER NOT NULL PRIMARY KEY, CODICE INTEGER NOT "
                                 "NULL, GIORNO DATE NOT NULL, PESO DOUBLE PRECISION)"));
    Table table(m_db.get(), QStringLiteral("OBBLIGO"));
    table.Open();
    // True only when Post throws an Error. The fault and the column are checked with EXPECT, so a
    // wrong one fails the test but still lets the caller go on to Cancel.
    const auto refused = [&](const char *column) {
        try {
            table.Post();
        } catch (const Error &error) {
            EXPECT_EQ(error.Fault(), ServerFault::Required) << error.Message().toStdString();
            EXPECT_EQ(error.FieldName(), QLatin1String(column));
            return true;
        }
        return false;
    };
    struct Caso {
        const char *cleared;
        std::function<void(Field &)> clear;
    };
    // There are two ways to empty a field: Clear, and setting an invalid QDate, which must count
    // as no value and not as some date.
    for (const Caso &caso : {Caso{"CODICE", [](Field &f) { f.Clear(); }},
                             Caso{"GIORNO", [](Field &f) { f.SetValue(QDate()); }}}) {
        SCOPED_TRACE(caso.cleared);
        table.Append();
        table.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
        table.FieldByName(QStringLiteral("CODICE")).SetAsInteger(5);
        table.FieldByName(QStringLiteral("GIORNO")).SetAsDate(QDate(2026, 12, 17));
        // The row is complete before this step, so the refusal can only be due to the column
        // emptied here. ID 1 can be used again in the next pass and below because a refused insert
        // writes nothing.
        caso.clear(table.FieldByName(QLatin1String(caso.cleared)));
        EXPECT_TRUE(refused(caso.cleared));
        table.Cancel();
    }
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM OBBLIGO")).toInt(), 0);

    table.Append();
    table.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
    table.FieldByName(QStringLiteral("CODICE")).SetAsInteger(5);
    table.FieldByName(QStringLiteral("GIORNO")).SetAsDate(QDate(2026, 12, 17));
    table.FieldByName(QStringLiteral("PESO")).Clear();
    table.Post();
    table.Edit();
    table.FieldByName(QStringLiteral("CODICE")).Clear();
    EXPECT_TRUE(refused("CODICE"));
    table.Cancel();
    // One text checks both columns: CODICE is still 5 after the refused update, and COALESCE turns
    // the null PESO into -1. A PESO stored as zero would give "5/0".
    EXPECT_EQ(
        m_db->SelectValue(
                QStringLiteral("SELECT CODICE || '/' || CAST(COALESCE(PESO, -1) AS INTEGER) FROM OBBLIGO"))
            .toString(),
        QStringLiteral("5/-1"));
}
