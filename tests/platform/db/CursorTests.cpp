// Where cursors live and how datasets search: a commit leaves open cursors unread, key searches
// go to the server, and binary blobs keep their bytes.

#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace db;

namespace {

constexpr int Rows = 5000;

// ARTICOLI: Rows rows with key COD (1..Rows), an indexed NOME ("Nome 00001"...) and an
// unindexed CITTA ("Citta 1"...), on a scratch database of either engine.
class CursorTest : public test::ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        m_db->ExecSQL(QStringLiteral("CREATE TABLE ARTICOLI (COD INTEGER NOT NULL PRIMARY KEY, "
                                     "NOME VARCHAR(30), CITTA VARCHAR(20))"));
        m_db->ExecSQL(QStringLiteral("CREATE INDEX ARTICOLI_NOME ON ARTICOLI (NOME)"));
        if (Firebird())
            m_db->ExecSQL(
                QStringLiteral(
                    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                    "INSERT INTO ARTICOLI VALUES (:I, 'Nome ' || LPAD(:I, 5, '0'), 'Citta ' || :I); "
                    "I = I + 1; END END")
                    .arg(Rows));
        else
            m_db->ExecSQL(
                QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
                               "WHERE I < %1) INSERT INTO ARTICOLI SELECT I, printf('Nome %05d', I), "
                               "'Citta ' || I FROM N")
                    .arg(Rows));
    }

    bool Firebird() const { return IsFirebird(); }
};

// The found row, how many rows the dataset holds afterwards, and whether the search could use
// an index (then only the row found is read).
TEST_P(CursorTest, LocateReadsOnlyTheRowFoundOnIndexedFields)
{
    struct Case {
        const char *fields;
        QVariant value;
        bool partial;
        int expected; // COD found, 0 for none
        bool indexed;
    };
    const Case cases[] = {
        {"COD", 4000, false, 4000, true},
        {"NOME", QStringLiteral("Nome 04321"), false, 4321, true},
        {"NOME", QStringLiteral("Nome 0432"), true, 4320, true},
        {"COD", 99999, false, 0, true},
        {"CITTA", QStringLiteral("Citta 3000"), false, 3000, false},
        // Longer than the column: no row can hold it, on the server or among the rows read.
        {"NOME", QStringLiteral("Nome 04321").leftJustified(31, QLatin1Char('0')), false, 0, true},
        {"NOME", QStringLiteral("Nome 0432").leftJustified(31, QLatin1Char('0')), true, 0, true},
        {"CITTA", QStringLiteral("Citta 3000").leftJustified(21, QLatin1Char('0')), false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fields) + " = " + c.value.toString().toStdString());
        Table table(m_db.get(), QStringLiteral("ARTICOLI"));
        table.Open();
        const int before = table.FetchedCount();
        LocateOptions options;
        options.partialKey = c.partial;
        EXPECT_EQ(table.Locate(QString::fromLatin1(c.fields), c.value, options), c.expected != 0);
        if (c.expected != 0) {
            EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), c.expected);
        }
        if (c.indexed) {
            EXPECT_LE(table.FetchedCount(), before + 1);
        } else {
            EXPECT_GE(table.FetchedCount(), c.expected);
        }
        if (c.expected == 0 && !c.partial) {
            EXPECT_TRUE(table.Lookup(QString::fromLatin1(c.fields), c.value, QStringLiteral("COD")).isNull());
        }
    }
}

// A new order on an open table: the first row found is the first in the new order, not in the
// order the earlier searches were planned for.
TEST_P(CursorTest, ANewOrderIsTheOrderOfTheSearchesThatFollow)
{
    m_db->ExecSQL(QStringLiteral("UPDATE ARTICOLI SET CITTA = 'Aaa' WHERE COD = 4325"));
    Table table(m_db.get(), QStringLiteral("ARTICOLI"));
    table.Open();
    LocateOptions partial;
    partial.partialKey = true;
    ASSERT_TRUE(table.Locate(QStringLiteral("NOME"), QStringLiteral("Nome 0432"), partial));
    EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), 4320);
    table.First();
    table.SetIndexFieldNames(QStringLiteral("CITTA"));
    ASSERT_TRUE(table.Locate(QStringLiteral("NOME"), QStringLiteral("Nome 0432"), partial));
    EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), 4325);
}

// A row found on the server waits after the rows read; stepping from it reads up to it, and
// reading on leaves every row once, in key order.
TEST_P(CursorTest, RowFoundAheadTakesItsPlaceInTheOrder)
{
    Table table(m_db.get(), QStringLiteral("ARTICOLI"));
    table.Open();
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 4000));
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 3000));
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 4000));
    EXPECT_EQ(table.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Nome 04000"));
    table.Next();
    EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), 4001);
    EXPECT_EQ(table.RecNo(), 4001);
    table.Prior();
    table.Prior();
    EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), 3999);

    // A waiting row deleted here does not come back with the cursor.
    ASSERT_TRUE(table.Locate(QStringLiteral("COD"), 4500));
    table.Delete();
    EXPECT_EQ(table.RecordCount(), Rows - 1);
    int expected = 1;
    for (table.First(); !table.Eof(); table.Next(), ++expected) {
        if (expected == 4500) ++expected;
        ASSERT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), expected);
    }
}

// The fields a search names are looked up once per layout: a query reopened with other columns
// searches its new fields.
TEST_P(CursorTest, SearchedFieldsFollowTheColumnsOfEachOpen)
{
    Query query(m_db.get(), QStringLiteral("SELECT COD, NOME FROM ARTICOLI"));
    query.Open();
    ASSERT_TRUE(query.Locate(QStringLiteral("NOME"), QStringLiteral("Nome 04321")));
    EXPECT_EQ(query.FieldByName(QStringLiteral("COD")).AsInteger(), 4321);

    query.SetSQL(QStringLiteral("SELECT NOME, CITTA, COD FROM ARTICOLI ORDER BY COD"));
    query.Open();
    ASSERT_TRUE(query.Locate(QStringLiteral("NOME"), QStringLiteral("Nome 01234")));
    EXPECT_EQ(query.FieldByName(QStringLiteral("COD")).AsInteger(), 1234);
    EXPECT_EQ(query.FieldByName(QStringLiteral("CITTA")).AsString(), QStringLiteral("Citta 1234"));
    ASSERT_TRUE(query.Locate(QStringLiteral("COD"), 3210));
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Nome 03210"));
    // The same search after a commit reads what was committed.
    {
        Transaction write(*m_db);
        m_db->ExecSQL(QStringLiteral("UPDATE ARTICOLI SET NOME = 'Cambiato' WHERE COD = 3211"));
        write.Commit();
    }
    ASSERT_TRUE(query.Locate(QStringLiteral("COD"), 3211));
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Cambiato"));

    query.SetSQL(QStringLiteral("SELECT CITTA, COD FROM ARTICOLI"));
    query.Open();
    ASSERT_TRUE(query.Locate(QStringLiteral("COD"), 42));
    EXPECT_EQ(query.FieldByName(QStringLiteral("CITTA")).AsString(), QStringLiteral("Citta 42"));
}

TEST_P(CursorTest, LookupAsksTheServerAndLookupFieldsKeepWhatTheyFound)
{
    Table articles(m_db.get(), QStringLiteral("ARTICOLI"));
    articles.Open();
    EXPECT_EQ(articles.Lookup(QStringLiteral("COD"), 4321, QStringLiteral("NOME")).toString(),
              QStringLiteral("Nome 04321"));
    EXPECT_EQ(
        articles.Lookup(QStringLiteral("NOME"), QStringLiteral("Nome 00007"), QStringLiteral("COD;CITTA")),
        QVariant(QVariantList{7, QStringLiteral("Citta 7")}));
    EXPECT_TRUE(articles.Lookup(QStringLiteral("COD"), 99999, QStringLiteral("NOME")).isNull());
    EXPECT_LE(articles.FetchedCount(), 2);
    EXPECT_EQ(articles.RecNo(), 1);

    Query lines(m_db.get(), QStringLiteral("SELECT 4321 AS ARTICOLO FROM ARTICOLI WHERE COD <= 3"));
    lines.AddLookupField(QStringLiteral("NOME_ARTICOLO"), FieldType::String, 30, &articles,
                         QStringLiteral("ARTICOLO"), QStringLiteral("COD"), QStringLiteral("NOME"));
    lines.Open();
    EXPECT_EQ(lines.FieldByName(QStringLiteral("NOME_ARTICOLO")).AsString(), QStringLiteral("Nome 04321"));
    // A change of the lookup dataset is seen by the rows read next.
    ASSERT_TRUE(articles.Locate(QStringLiteral("COD"), 4321));
    articles.Edit();
    articles.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Cambiato"));
    articles.Post();
    lines.Next();
    EXPECT_EQ(lines.FieldByName(QStringLiteral("NOME_ARTICOLO")).AsString(), QStringLiteral("Cambiato"));
}

// Ending the editing transaction leaves the cursors opened before it wrote where they were.
TEST_P(CursorTest, CommitAndRollbackReadNoFurtherRows)
{
    if (!Firebird()) GTEST_SKIP() << "the local database keeps its cursors in its transactions";
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        m_db->StartTransaction();
        Table grid(m_db.get(), QStringLiteral("ARTICOLI"));
        grid.Open();
        grid.FetchMore(99);
        ASSERT_EQ(grid.FetchedCount(), 100);
        grid.Edit();
        grid.FieldByName(QStringLiteral("CITTA"))
            .SetAsString(commit ? QStringLiteral("Kept") : QStringLiteral("Undone"));
        grid.Post();
        commit ? m_db->Commit() : m_db->Rollback();
        EXPECT_EQ(grid.FetchedCount(), 100);
        // The cursor reads on after the transaction's end.
        EXPECT_EQ(grid.RecordCount(), Rows);
        EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT CITTA FROM ARTICOLI WHERE COD = 1")).toString(),
                  QStringLiteral("Kept"));
    }
}

// Once the transaction has written, what is opened in it sees those writes.
TEST_P(CursorTest, DatasetsOpenedAfterAWriteSeeIt)
{
    m_db->StartTransaction();
    m_db->ExecSQL(QStringLiteral("INSERT INTO ARTICOLI (COD, NOME) VALUES (?, ?)"),
                  {Rows + 1, QStringLiteral("Nuovo")});
    Query query(m_db.get(), QStringLiteral("SELECT NOME FROM ARTICOLI WHERE COD = :COD"));
    query.ParamByName(QStringLiteral("COD")).SetValue(Rows + 1);
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Nuovo"));
    Table table(m_db.get(), QStringLiteral("ARTICOLI"));
    table.Open();
    EXPECT_TRUE(table.Locate(QStringLiteral("COD"), Rows + 1));
    m_db->Rollback();
}

// A refresh finds its row again by a search on the server, not by reading the rows before it;
// on a row deleted meanwhile it lands on the row that now follows, in the table's order.
TEST_P(CursorTest, RefreshFindsItsRowWithoutReadingTheRowsBefore)
{
    struct Case {
        const char *order; // index fields, empty for the key
        int at;            // COD of the row refreshed on
        bool deleted;      // deleted by another workstation before the refresh
        int landsOn;       // COD of the row it lands on
        bool readsAhead;   // lands only by reading the rows up to it
    };
    const Case cases[] = {
        {"", 4000, false, 4000, false},     {"", 4000, true, 4001, false},
        {"NOME", 3000, false, 3000, false}, {"NOME", 3000, true, 3001, false},
        {"", Rows, true, Rows - 1, true}, // no row follows the last: the new last one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + std::to_string(c.at) + (c.deleted ? " deleted" : ""));
        Table table(m_db.get(), QStringLiteral("ARTICOLI"));
        table.SetIndexFieldNames(QLatin1String(c.order));
        table.Open();
        ASSERT_TRUE(table.Locate(QStringLiteral("COD"), c.at));
        if (c.deleted) m_db->ExecSQL(QStringLiteral("DELETE FROM ARTICOLI WHERE COD = ?"), {c.at});
        table.Refresh();
        EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), c.landsOn);
        if (c.readsAhead)
            EXPECT_GE(table.FetchedCount(), c.landsOn);
        else
            EXPECT_LE(table.FetchedCount(), 2);
        // Reading on from there follows the order.
        table.Next();
        EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(),
                  c.readsAhead ? c.landsOn : c.landsOn + 1);
        table.First(); // the rows before a row found ahead are read before it
        table.Next();
        EXPECT_EQ(table.FieldByName(QStringLiteral("COD")).AsInteger(), 2);
        if (c.deleted)
            m_db->ExecSQL(QStringLiteral("INSERT INTO ARTICOLI VALUES (?, ?, ?)"),
                          {c.at, QStringLiteral("Nome %1").arg(c.at, 5, 10, QLatin1Char('0')),
                           QStringLiteral("Citta %1").arg(c.at)});
    }
}

// A cursor opened after the transaction wrote reads in it; its end does not read the rest, and
// reading on afterwards gives every row once: the rows met again are known by their key, or
// without one, by their number.
TEST_P(CursorTest, ACursorOpenedAfterAWriteIsNotReadByTheTransactionsEnd)
{
    const auto codes = [](Dataset &dataset, const QString &field = QStringLiteral("COD")) {
        dataset.RecordCount();
        const int cod = dataset.FieldByName(field).Index();
        QList<int> result;
        for (int row = 0; row < dataset.FetchedCount(); ++row)
            result << dataset.ValueAt(row, cod).toInt();
        std::sort(result.begin(), result.end());
        return result;
    };
    QList<int> all;
    for (int cod = 1; cod <= Rows; ++cod)
        all << cod;
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        m_db->StartTransaction();
        m_db->ExecSQL(QStringLiteral("UPDATE ARTICOLI SET CITTA = 'Prima' WHERE COD = 1"));
        Table grid(m_db.get(), QStringLiteral("ARTICOLI"));
        grid.Open();
        grid.FetchMore(99);
        Query result(m_db.get(), QStringLiteral("SELECT COD, NOME FROM ARTICOLI ORDER BY COD"));
        result.Open();
        result.FetchMore(49);
        // A result whose rows have no identity; no row is added before those it returned.
        Query values(m_db.get(),
                     QStringLiteral("SELECT COD + 0 AS N FROM ARTICOLI WHERE COD > 0 ORDER BY 1"));
        values.Open();
        values.FetchMore(29);
        // A row posted here that the cursor had not reached (a new key before the rows read).
        grid.Append();
        grid.FieldByName(QStringLiteral("COD")).SetAsInteger(0);
        grid.Post();
        commit ? m_db->Commit() : m_db->Rollback();
        EXPECT_EQ(grid.FetchedCount(), commit ? 101 : 100); // the row posted, unless undone
        EXPECT_EQ(result.FetchedCount(), 50);
        EXPECT_EQ(values.FetchedCount(), 30);
        QList<int> expected = all;
        if (commit) expected.prepend(0);
        EXPECT_EQ(codes(grid), expected);
        EXPECT_EQ(codes(result), expected);
        EXPECT_EQ(codes(values, QStringLiteral("N")), all);
        m_db->ExecSQL(QStringLiteral("DELETE FROM ARTICOLI WHERE COD = 0"));
    }
}

// Closing the connection (or losing it) ends the cursors read through it: the rows read stay,
// and asking for more reads nothing instead of reaching a result that is gone.
TEST_P(CursorTest, ClosingTheConnectionEndsItsCursors)
{
    for (const bool afterWrite : {false, true}) {
        SCOPED_TRACE(afterWrite ? "cursor in the transaction" : "browsing cursor");
        if (afterWrite) {
            m_db->StartTransaction();
            m_db->ExecSQL(QStringLiteral("UPDATE ARTICOLI SET CITTA = 'Prima' WHERE COD = 1"));
        }
        Table grid(m_db.get(), QStringLiteral("ARTICOLI"));
        grid.Open();
        grid.FetchMore(9);
        ASSERT_TRUE(grid.CanFetchMore());
        m_db->Close();
        EXPECT_FALSE(grid.CanFetchMore());
        grid.FetchMore(100);
        grid.Last();
        EXPECT_EQ(grid.FetchedCount(), 10);
        EXPECT_EQ(grid.FieldByName(QStringLiteral("COD")).AsInteger(), 10);
        m_db->Open();
        grid.Refresh();
        EXPECT_EQ(grid.RecordCount(), Rows);
    }

    auto other = Connect(QStringLiteral("System"));
    Table orphan(other.get(), QStringLiteral("ARTICOLI"));
    orphan.Open();
    other.reset();
    EXPECT_EQ(orphan.GetDatabase(), nullptr);
    EXPECT_FALSE(orphan.CanFetchMore());
    orphan.FetchMore(100);
    EXPECT_EQ(orphan.FetchedCount(), 1);
}

// A list that is closed lets its cursor go on the server too: the sorted result it kept would
// hold the server's temporary space, taken from every attachment's sorts, until the statement ran
// again.
TEST_P(CursorTest, AClosedListKeepsNoCursorOnTheServer)
{
    if (!Firebird()) GTEST_SKIP() << "cursors on the server";
    const QString sql = QStringLiteral("SELECT COD, NOME FROM ARTICOLI ORDER BY CITTA");
    const auto openCursors = [&] {
        // Read on a connection of its own: the monitoring tables show the server as of the
        // reading transaction's start.
        auto look = Connect(QStringLiteral("System"));
        return look
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE <> 0 AND "
                                         "CAST(MON$SQL_TEXT AS VARCHAR(200)) = ?"),
                          {sql})
            .toInt();
    };
    Query list(m_db.get(), sql);
    list.Open();
    list.Next();
    EXPECT_EQ(openCursors(), 1);
    list.Close();
    EXPECT_EQ(openCursors(), 0);
}

// Bytes stay bytes through a post, a reopen and a batch copy.
TEST_P(CursorTest, BinaryBlobRoundTrip)
{
    const QString blob = Firebird() ? QStringLiteral("BLOB SUB_TYPE 0") : QStringLiteral("BLOB");
    for (const QString &table : {QStringLiteral("FOTO"), QStringLiteral("COPIA")})
        m_db->ExecSQL(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, DATI %2, NOTE %3)")
                          .arg(table, blob,
                               Firebird() ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("TEXT")));
    QByteArray photo(200 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(9);
    for (char &byte : photo)
        byte = char(generator.bounded(256));

    Table source(m_db.get(), QStringLiteral("FOTO"));
    source.Open();
    EXPECT_EQ(source.FieldByName(QStringLiteral("DATI")).DataType(), FieldType::Blob);
    EXPECT_EQ(source.FieldByName(QStringLiteral("NOTE")).DataType(), FieldType::Memo);
    source.Append();
    source.FieldByName(QStringLiteral("ID")).SetValue(1);
    source.FieldByName(QStringLiteral("DATI")).SetValue(photo);
    source.FieldByName(QStringLiteral("NOTE")).SetValue(QStringLiteral("perché"));
    source.Post();
    source.Close();
    source.Open();
    EXPECT_EQ(source.FieldByName(QStringLiteral("DATI")).Value().toByteArray(), photo);

    Table copy(m_db.get(), QStringLiteral("COPIA"));
    EXPECT_EQ(BatchAppend(source, copy), 1);
    copy.Close();
    copy.Open();
    EXPECT_EQ(copy.FieldByName(QStringLiteral("DATI")).Value().toByteArray(), photo);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("NOTE")).AsString(), QStringLiteral("perché"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CursorTest, ::testing::Values(Engine::Firebird, Engine::SQLite),
                         [](const ::testing::TestParamInfo<Engine> &info) {
                             return info.param == Engine::Firebird ? std::string("Firebird")
                                                                   : std::string("SQLite");
                         });

} // namespace
