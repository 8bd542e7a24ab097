#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlQuery>
#include <QSqlRecord>

using db::Database;
using db::Transaction;

namespace {

// Statements run through ExecSQL, SelectValue and Run are prepared once and run again: across
// the transactions their driver ties them to, changes of the tables, reconnections and a second
// connection, each run must behave as a statement prepared afresh would.
class KeptStatementTest : public test::ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        m_db->ExecSQL(
            QStringLiteral("CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20))"));
    }
    void Insert(Database &database, int id)
    {
        database.ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)"),
                         {id, QStringLiteral("riga %1").arg(id)});
    }
    int Rows(Database &database)
    {
        return database.SelectValue(QStringLiteral("SELECT COUNT(*) FROM RIGHE WHERE ID > ?"), {0}).toInt();
    }
    QString Note(Database &database, int id)
    {
        return database.SelectValue(QStringLiteral("SELECT NOTE FROM RIGHE WHERE ID = ?"), {id}).toString();
    }
};

// The same write and the same read in one transaction after another, committed, rolled back
// and outside any: each runs in the transaction open when it runs.
TEST_P(KeptStatementTest, AStatementRunsInTheTransactionOpenWhenItRuns)
{
    for (int id = 1; id <= 3; ++id) {
        Transaction transaction(*m_db);
        Insert(*m_db, id);
        EXPECT_EQ(Rows(*m_db), id); // its own write, before the commit
        transaction.Commit();
    }
    {
        Transaction transaction(*m_db);
        Insert(*m_db, 4);
        EXPECT_EQ(Rows(*m_db), 4);
    } // rolled back
    EXPECT_EQ(Rows(*m_db), 3);
    Insert(*m_db, 5); // on its own
    EXPECT_EQ(Rows(*m_db), 4);
    {
        Transaction transaction(*m_db);
        EXPECT_EQ(Note(*m_db, 5), QStringLiteral("riga 5")); // read before any write
        Insert(*m_db, 6);
        EXPECT_EQ(Note(*m_db, 6), QStringLiteral("riga 6")); // and after one
        transaction.Commit();
    }
    auto other = Connect(QStringLiteral("System"));
    EXPECT_EQ(Rows(*other), 5);
}

// Two connections on one file: a read of one sees what the other committed since its last run
// of the same statement, and never what the other has not committed yet.
TEST_P(KeptStatementTest, TwoConnectionsSeeEachOthersCommitsOnly)
{
    auto other = Connect(QStringLiteral("System"));
    Insert(*m_db, 1);
    EXPECT_EQ(Rows(*other), 1);
    {
        Transaction transaction(*m_db);
        Insert(*m_db, 2);
        EXPECT_EQ(Rows(*other), 1);
        EXPECT_EQ(Rows(*m_db), 2);
        transaction.Commit();
    }
    EXPECT_EQ(Rows(*other), 2);
    {
        Transaction transaction(*other);
        Insert(*other, 3);
        transaction.Commit();
    }
    EXPECT_EQ(Rows(*m_db), 3);
    // A result read half way and dropped keeps no view of the rows from before.
    {
        QSqlQuery half = m_db->Run(QStringLiteral("SELECT ID FROM RIGHE ORDER BY ID"));
        ASSERT_TRUE(half.next());
    }
    Insert(*other, 4);
    EXPECT_EQ(Rows(*m_db), 4);
    Insert(*m_db, 5);
    EXPECT_EQ(Rows(*other), 5);
}

// A change of the tables in between, on the same connection or on another one, a dropped and
// recreated table, and reconnections: the statement is prepared again, and the user sees no
// error.
TEST_P(KeptStatementTest, AStatementOfAChangedTableIsPreparedAgain)
{
    const QString all = QStringLiteral("SELECT * FROM RIGHE WHERE ID = ?");
    const auto columns = [&](Database &database) {
        QSqlQuery query = database.Run(all, {1});
        const int count = query.next() ? query.record().count() : -1;
        query.finish();
        return count;
    };
    Insert(*m_db, 1);
    EXPECT_EQ(Note(*m_db, 1), QStringLiteral("riga 1"));
    EXPECT_EQ(columns(*m_db), 2);

    m_db->ExecSQL(QStringLiteral("ALTER TABLE RIGHE ADD EXTRA INTEGER"));
    EXPECT_EQ(columns(*m_db), 3);
    EXPECT_EQ(Note(*m_db, 1), QStringLiteral("riga 1"));

    // Another connection changes the table: this one, reconnected, runs the statements on the
    // new table. (A Firebird statement prepared before keeps the table as it was then.)
    {
        auto other = Connect(QStringLiteral("System"));
        other->ExecSQL(IsFirebird() ? QStringLiteral("ALTER TABLE RIGHE DROP EXTRA")
                                    : QStringLiteral("ALTER TABLE RIGHE DROP COLUMN EXTRA"));
    }
    m_db->Close();
    m_db->Open();
    EXPECT_EQ(Note(*m_db, 1), QStringLiteral("riga 1"));
    EXPECT_EQ(columns(*m_db), 2);

    m_db->ExecSQL(QStringLiteral("DROP TABLE RIGHE"));
    m_db->ExecSQL(QStringLiteral("CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20), "
                                 "ALTRO VARCHAR(5), ULTIMO INTEGER)"));
    Insert(*m_db, 1);
    EXPECT_EQ(columns(*m_db), 4);

    m_db->Close();
    m_db->Open();
    EXPECT_EQ(Note(*m_db, 1), QStringLiteral("riga 1"));
    {
        Transaction transaction(*m_db);
        Insert(*m_db, 2);
        transaction.Commit();
    }
    EXPECT_EQ(Rows(*m_db), 2);
}

// The same text run again while an earlier result is still being read leaves that result as it
// was; a failure of a kept statement is still the statement's own.
TEST_P(KeptStatementTest, AResultStillBeingReadIsLeftAlone)
{
    for (int id = 1; id <= 3; ++id)
        Insert(*m_db, id);
    Transaction transaction(*m_db);
    const QString sql = QStringLiteral("SELECT ID FROM RIGHE WHERE ID >= ? ORDER BY ID");
    QSqlQuery outer = m_db->Run(sql, {1});
    QList<int> seen;
    while (outer.next()) {
        seen << outer.value(0).toInt();
        QSqlQuery inner = m_db->Run(sql, {outer.value(0).toInt()});
        int count = 0;
        while (inner.next())
            ++count;
        EXPECT_EQ(count, 4 - outer.value(0).toInt());
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    for (int i = 0; i < 2; ++i) {
        try {
            Insert(*m_db, 1);
            ADD_FAILURE() << "a duplicate key was accepted";
        } catch (const db::Error &error) {
            EXPECT_EQ(error.Fault(), db::ServerFault::Duplicate);
        }
    }
    Insert(*m_db, 4);
    transaction.Commit();
    EXPECT_EQ(Rows(*m_db), 4);
}

// Reads that belong to the connection's own transaction stay in it though nothing was written
// yet: a value set for the transaction is read back.
TEST_P(KeptStatementTest, ATransactionsOwnContextIsReadInIt)
{
    if (!IsFirebird()) GTEST_SKIP() << "context variables are the server's";
    Transaction transaction(*m_db);
    m_db->SelectValue(
        QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'PROVA', ?) FROM RDB$DATABASE"),
        {QStringLiteral("uno")});
    EXPECT_EQ(m_db->SelectValue(
                      QStringLiteral("SELECT RDB$GET_CONTEXT('USER_TRANSACTION', 'PROVA') FROM RDB$DATABASE"))
                  .toString(),
              QStringLiteral("uno"));
    transaction.Commit();
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptStatementTest,
                         ::testing::Values(db::Engine::Firebird, db::Engine::SQLite), test::EngineName);

} // namespace
