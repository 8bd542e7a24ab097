#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/StoreStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace db;

namespace {

class StoreStatementTest : public test::ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        m_db->ExecSQL(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER, F DOUBLE PRECISION, "
                                     "S VARCHAR(20), D DATE, B BLOB, L BOOLEAN, X NUMERIC(15,2))"));
        // Every kind of stored value, a null in each column, and values stored in another
        // column's kind (text in a number, a whole number in a float).
        m_db->ExecSQL(
            QStringLiteral("INSERT INTO T VALUES (1, 7, 2.5, 'àé€', '2024-03-01', X'00FF10', 1, 12.34)"));
        m_db->ExecSQL(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        m_db->ExecSQL(QStringLiteral("INSERT INTO T VALUES (3, 'testo', 3, '', 'x', 'y', 0, 5)"));
    }
};

// The values are those QtSql's driver gives for the same read: kind and value, nulls included.
TEST_P(StoreStatementTest, ReadsValuesAsQtSqlDoes)
{
    const QString sql = QStringLiteral("SELECT ID, N, F, S, D, B, L, X FROM T WHERE ID = ?");
    const auto store = StoreStatement::Prepare(m_db->Connection(), sql);
    ASSERT_TRUE(store);
    for (const QVariant &key :
         {QVariant(1), QVariant(2), QVariant(qlonglong(3)), QVariant(QStringLiteral("1"))}) {
        QSqlQuery qt(m_db->Connection());
        ASSERT_TRUE(qt.prepare(sql));
        qt.addBindValue(key);
        ASSERT_TRUE(qt.exec());
        ASSERT_TRUE(qt.next());
        ASSERT_TRUE(store->Bind({key}));
        ASSERT_EQ(store->Step(), std::optional<bool>(true));
        ASSERT_EQ(store->ColumnCount(), 8);
        for (int i = 0; i < 8; ++i) {
            const QVariant expected = qt.value(i), got = store->Value(i);
            EXPECT_EQ(got.metaType(), expected.metaType()) << key.toString().toStdString() << " column " << i;
            EXPECT_EQ(got.isNull(), expected.isNull()) << key.toString().toStdString() << " column " << i;
            EXPECT_EQ(got, expected) << key.toString().toStdString() << " column " << i;
        }
        store->Reset();
    }
    ASSERT_TRUE(store->Bind({99}));
    EXPECT_EQ(store->Step(), std::optional<bool>(false));
    // A null key, and a value of a kind it does not bind, are left to QtSql.
    ASSERT_TRUE(store->Bind({QVariant(QString())}));
    EXPECT_EQ(store->Step(), std::optional<bool>(false));
    EXPECT_FALSE(store->Bind({QDate(2024, 3, 1)}));
    EXPECT_FALSE(store->Bind({1, 2}));

    // Column names as QtSql gives them; a statement that writes is left to QtSql.
    const QString named = QStringLiteral("SELECT N AS \"Nome\", s, t.F FROM T t WHERE ID = 1");
    QSqlQuery qt(m_db->Connection());
    ASSERT_TRUE(qt.exec(named));
    const auto names = StoreStatement::Prepare(m_db->Connection(), named);
    ASSERT_TRUE(names);
    ASSERT_TRUE(names->Bind({}));
    ASSERT_EQ(names->Step(), std::optional<bool>(true));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(names->ColumnName(i), qt.record().fieldName(i));
    EXPECT_EQ(names->Step(), std::optional<bool>(false));
    EXPECT_FALSE(StoreStatement::Prepare(m_db->Connection(), QStringLiteral("DELETE FROM T WHERE ID = 3")));
    EXPECT_EQ(Count(QStringLiteral("T")), 3);
}

// A statement kept between reads holds nothing open: the table can be dropped meanwhile, a
// dataset that kept one lets the connection close, and a text that does not prepare is left to
// QtSql.
TEST_P(StoreStatementTest, KeptStatementLeavesTheConnectionFree)
{
    EXPECT_FALSE(StoreStatement::Prepare(m_db->Connection(), QStringLiteral("SELECT NIENTE FROM T")));
    {
        const auto store =
            StoreStatement::Prepare(m_db->Connection(), QStringLiteral("SELECT S FROM T WHERE ID = ?"));
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->Bind({1}));
        ASSERT_EQ(store->Step(), std::optional<bool>(true));
        store->Reset();
        m_db->ExecSQL(QStringLiteral("CREATE TABLE U (A INTEGER)"));
        m_db->ExecSQL(QStringLiteral("DROP TABLE U"));
        // A change of the schema prepares it again; a table gone fails the read.
        ASSERT_TRUE(store->Bind({1}));
        ASSERT_EQ(store->Step(), std::optional<bool>(true));
        EXPECT_EQ(store->Value(0).toString(), QStringLiteral("àé€"));
        store->Reset();
        m_db->ExecSQL(QStringLiteral("DROP TABLE T"));
        ASSERT_TRUE(store->Bind({1}));
        EXPECT_EQ(store->Step(), std::nullopt);
    }
    m_db->ExecSQL(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, S VARCHAR(20), TOT INTEGER)"));
    m_db->ExecSQL(QStringLiteral("CREATE TRIGGER T_TOT AFTER UPDATE ON T BEGIN "
                                 "UPDATE T SET TOT = LENGTH(NEW.S) WHERE ID = NEW.ID; END"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO T (ID, S) VALUES (1, 'a')"));
    Table t(m_db.get(), QStringLiteral("T"));
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("S")).SetAsString(QStringLiteral("abc"));
    t.Post();
    // The row is read back as the trigger left it.
    EXPECT_EQ(t.FieldByName(QStringLiteral("TOT")).AsInteger(), 3);
    // SQLite refuses to close a connection that a statement was still prepared on.
    QSqlDatabase connection = m_db->Connection();
    m_db->Close();
    EXPECT_FALSE(connection.lastError().isValid()) << connection.lastError().text().toStdString();
    m_db->Open();
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT TOT FROM T WHERE ID = 1")).toInt(), 3);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, StoreStatementTest, ::testing::Values(Engine::SQLite), test::EngineName);
