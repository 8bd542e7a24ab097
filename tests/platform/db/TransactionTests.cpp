#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSignalSpy>

using db::Database;
using db::Transaction;

namespace {

class TransactionTest : public test::ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        m_db->ExecSQL(QStringLiteral("CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY)"));
    }
    void Insert(int id) { m_db->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID) VALUES (?)"), {id}); }
};

TEST_P(TransactionTest, OwnerCommitsOnlyWhenToldAndRollsBackOtherwise)
{
    QSignalSpy ended(m_db.get(), &Database::TransactionEnded);
    {
        Transaction transaction(*m_db);
        EXPECT_TRUE(transaction.Owns());
        Insert(1);
        transaction.Commit();
        EXPECT_FALSE(m_db->InTransaction());
    }
    try {
        Transaction transaction(*m_db);
        Insert(2);
        throw db::Error(QStringLiteral("interrotto"));
    } catch (const db::Error &) {
    }
    EXPECT_FALSE(m_db->InTransaction());
    { // left without Commit: an early return
        Transaction transaction(*m_db);
        Insert(3);
    }
    EXPECT_EQ(Count(QStringLiteral("RIGHE")), 1);
    ASSERT_EQ(ended.size(), 3);
    EXPECT_EQ(ended.at(0).at(0).toBool(), true);
    EXPECT_EQ(ended.at(1).at(0).toBool(), false);
    EXPECT_EQ(ended.at(2).at(0).toBool(), false);
}

TEST_P(TransactionTest, JoinedGuardLeavesTheOuterTransactionToItsOwner)
{
    Transaction outer(*m_db);
    {
        Transaction inner(*m_db);
        EXPECT_FALSE(inner.Owns());
        Insert(1);
        inner.Commit(); // not the inner guard's to commit
    }
    EXPECT_TRUE(m_db->InTransaction());
    try {
        Transaction inner(*m_db);
        Insert(2);
        throw db::Error(QStringLiteral("interrotto"));
    } catch (const db::Error &) {
    }
    // Nor the inner guard's to roll back: the outer owner decides about both rows.
    EXPECT_TRUE(m_db->InTransaction());
    EXPECT_EQ(Count(QStringLiteral("RIGHE")), 2);
    outer.Commit();
    EXPECT_FALSE(m_db->InTransaction());
    auto other = Connect(QStringLiteral("System"));
    EXPECT_EQ(other->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RIGHE")).toInt(), 2);
}

TEST_P(TransactionTest, AReadOnlyTransactionReadsAndRefusesWritesAndTheNextOneWritesAgain)
{
    Insert(1);
    {
        Transaction letture(*m_db, Database::Access::ReadOnly);
        EXPECT_EQ(Count(QStringLiteral("RIGHE")), 1);
        // Firebird refuses the write; the local store has no read-only transactions.
        if (IsFirebird()) {
            EXPECT_THROW(Insert(2), db::Error);
        }
        letture.Commit();
    }
    {
        Transaction scritture(*m_db);
        Insert(3);
        scritture.Commit();
    }
    Insert(4);
    EXPECT_EQ(Count(QStringLiteral("RIGHE"), QStringLiteral("ID <> 2")), 3);
}

TEST_P(TransactionTest, PendingEditsAreDiscardedOrCommittedFirstByAGuardThatOwnsItsWork)
{
    db::EditingTransaction editors(*m_db);
    struct Case {
        Transaction::Pending pending;
        int id;
        bool pendingKept;
    } const cases[] = {{Transaction::Pending::Discard, 1, false},
                       {Transaction::Pending::CommitFirst, 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        editors.Begin();
        editors.Begin(); // a second editor shares the transaction
        Insert(c.id);    // posted by an editor, not confirmed
        {
            Transaction own(*m_db, c.pending);
            EXPECT_TRUE(own.Owns());
            Insert(c.id + 10);
        } // left without Commit: only the guard's own work is rolled back
        EXPECT_FALSE(editors.Active());
        EXPECT_EQ(Count(QStringLiteral("RIGHE"), QStringLiteral("ID = %1").arg(c.id)), c.pendingKept ? 1 : 0);
        EXPECT_EQ(Count(QStringLiteral("RIGHE"), QStringLiteral("ID = %1").arg(c.id + 10)), 0);
    }
    // Joining stays the default; the editors confirm or discard what they posted.
    editors.Begin();
    Insert(30);
    {
        Transaction joined(*m_db, Transaction::Pending::Join);
        EXPECT_FALSE(joined.Owns());
    }
    EXPECT_TRUE(editors.Active());
    editors.Confirm();
    editors.Begin();
    Insert(31);
    editors.Discard();
    EXPECT_FALSE(editors.Active());
    EXPECT_EQ(Count(QStringLiteral("RIGHE"), QStringLiteral("ID >= 30")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, TransactionTest,
                         ::testing::Values(db::Engine::Firebird, db::Engine::SQLite), test::EngineName);

} // namespace
