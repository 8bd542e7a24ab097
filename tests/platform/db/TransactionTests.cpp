#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"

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

// A posting while an editor holds posted rows: its own transaction beside the editors' commits
// alone, its reads and writes see committed rows only, a guard inside it joins it, and the
// editors' work goes on as it was. A row the editor posted is refused at once, naming the window.
TEST_P(TransactionTest, APostingBesideTheEditorsOwnsItsWorkAndLeavesTheirsAsItWas)
{
    if (!IsFirebird()) GTEST_SKIP() << "the local store has one transaction per connection";
    Insert(5);
    db::EditingTransaction editors(*m_db);
    db::SetEditingWindow(*m_db, QStringLiteral("Anagrafica Articoli"), true);
    editors.Begin();
    Insert(1); // posted by an editor, not confirmed
    auto other = Connect(QStringLiteral("System"));
    const auto committed = [&](int id) {
        return other->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RIGHE WHERE ID = ?"), {id}).toInt();
    };
    {
        db::OwnTransaction own(*m_db);
        EXPECT_TRUE(own.Owns());
        EXPECT_TRUE(db::BesideEditing(*m_db));
        EXPECT_EQ(Count(QStringLiteral("RIGHE"), QStringLiteral("ID = 1")), 0);
        Insert(2);
        {
            db::OwnTransaction inner(*m_db);
            EXPECT_FALSE(inner.Owns());
            Insert(3);
            inner.Commit(); // the outer posting's to commit
        }
        EXPECT_EQ(committed(2), 0);
        own.Commit();
    }
    EXPECT_EQ(committed(2), 1);
    EXPECT_EQ(committed(3), 1);
    EXPECT_TRUE(editors.Active());
    EXPECT_FALSE(db::BesideEditing(*m_db));
    EXPECT_EQ(Count(QStringLiteral("RIGHE"), QStringLiteral("ID = 1")), 1);
    { // left without Commit: its own work goes, the editors' stays
        db::OwnTransaction own(*m_db);
        Insert(4);
    }
    EXPECT_TRUE(editors.Active());
    EXPECT_EQ(Count(QStringLiteral("RIGHE"), QStringLiteral("ID IN (1, 4)")), 1);
    // The editor changes row 5; a posting that must write it is told which window holds it.
    m_db->ExecSQL(QStringLiteral("UPDATE RIGHE SET ID = 6 WHERE ID = 5"));
    try {
        db::OwnTransaction own(*m_db);
        m_db->ExecSQL(QStringLiteral("DELETE FROM RIGHE WHERE ID = 5"));
        ADD_FAILURE() << "the editor's row was written";
    } catch (const db::Error &error) {
        EXPECT_TRUE(db::HeldByEditors(error)) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("«Anagrafica Articoli»")))
            << error.Message().toStdString();
    }
    EXPECT_TRUE(editors.Active());
    // "Annulla" in the editor: the posting's rows stay.
    editors.Discard();
    db::SetEditingWindow(*m_db, QStringLiteral("Anagrafica Articoli"), false);
    EXPECT_EQ(committed(1), 0);
    EXPECT_EQ(committed(2) + committed(3) + committed(5), 3);
    // No editor: Own starts and owns an ordinary transaction.
    {
        db::OwnTransaction own(*m_db);
        EXPECT_TRUE(own.Owns());
        EXPECT_FALSE(db::BesideEditing(*m_db));
        Insert(7);
        own.Commit();
    }
    EXPECT_EQ(committed(7), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, TransactionTest,
                         ::testing::Values(db::Engine::Firebird, db::Engine::SQLite), test::EngineName);

} // namespace
