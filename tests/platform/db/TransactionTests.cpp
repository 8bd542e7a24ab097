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

INSTANTIATE_TEST_SUITE_P(Engines, TransactionTest,
                         ::testing::Values(db::Engine::Firebird, db::Engine::SQLite), test::EngineName);

} // namespace
