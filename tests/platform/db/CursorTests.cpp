// Where cursors live and how datasets search: a commit leaves open cursors unread, key searches
// go to the server, and binary blobs keep their bytes.

#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    }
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
