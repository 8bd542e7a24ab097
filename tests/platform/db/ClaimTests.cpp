/*
 * Checks that an open item can be claimed only once when two connections compete for it, on
 * Firebird and on SQLite. Each attempt inserts a slip and then claims the item in one transaction.
 * The loser gets ItemTaken, and its slip must vanish with the rollback.
 */
#include "ScratchDatabase.h"

#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

using namespace db;

namespace {

// Two connections claim one open item: the one that comes second changes no row, is refused with
// its message, and its transaction leaves nothing behind.
class ClaimTest : public test::ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        m_db->ExecSQL(
            QStringLiteral("CREATE TABLE SCAD (SERIE INTEGER NOT NULL PRIMARY KEY, DISTINTA INTEGER)"));
        m_db->ExecSQL(QStringLiteral("CREATE TABLE DIST (NUMERO INTEGER)"));
        m_db->ExecSQL(QStringLiteral("INSERT INTO SCAD (SERIE, DISTINTA) VALUES (1, 0)"));
        m_other = Connect(QStringLiteral("System"));
    }

    void Present(Database &database, int distinta)
    {
        // Without a Commit the transaction is undone when the exception from Claim leaves this
        // scope.
        Transaction transazione(database);
        database.ExecSQL(QStringLiteral("INSERT INTO DIST (NUMERO) VALUES (?)"), {distinta});
        // The condition DISTINTA = 0 makes the update a claim: after 5 is stored, the second
        // update matches 0 rows instead of the expected 1.
        Claim(database, QStringLiteral("UPDATE SCAD SET DISTINTA = ? WHERE SERIE = 1 AND DISTINTA = 0"),
              {distinta}, 1, QStringLiteral("La scadenza 1 è già stata presentata."));
        transazione.Commit();
    }

    std::unique_ptr<Database> m_other;
};

TEST_P(ClaimTest, TheSecondClaimIsRefusedAndRolledBack)
{
    Present(*m_db, 5);
    try {
        Present(*m_other, 6);
        FAIL() << "the second claim was not refused";
    } catch (const ItemTaken &taken) {
        EXPECT_EQ(taken.Message(), QStringLiteral("La scadenza 1 è già stata presentata."));
    }
    EXPECT_FALSE(m_other->InTransaction());
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT DISTINTA FROM SCAD WHERE SERIE = 1")).toInt(), 5);
    // Only the slip of the first claim remains; number 6 was inserted before the refusal and then
    // undone.
    EXPECT_EQ(Count(QStringLiteral("DIST")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ClaimTest, ::testing::Values(Engine::Firebird, Engine::SQLite),
                         test::EngineName);

} // namespace
