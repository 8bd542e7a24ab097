#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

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

// A prepared statement run again takes each run's values in place of the last ones, a null or a
// value of another type included.
TEST_P(KeptStatementTest, APreparedStatementRunsWithEachRunsValues)
{
    Transaction transaction(*m_db);
    QSqlQuery insert = m_db->Prepare(QStringLiteral("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)"));
    db::Exec(insert, {1, QStringLiteral("prima")});
    db::Exec(insert, {2, QVariant()});
    db::Exec(insert, {QStringLiteral("3"), 33});
    for (int id = 4; id <= 6; ++id)
        Insert(*m_db, id);
    transaction.Commit();
    EXPECT_EQ(Rows(*m_db), 6);
    EXPECT_EQ(Note(*m_db, 1), QStringLiteral("prima"));
    EXPECT_TRUE(m_db->SelectValue(QStringLiteral("SELECT NOTE FROM RIGHE WHERE ID = ?"), {2}).isNull());
    EXPECT_EQ(Note(*m_db, 3), QStringLiteral("33"));
    EXPECT_EQ(Note(*m_db, 6), QStringLiteral("riga 6"));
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

// Firebird: the server's number of the prepared statement of this text on the connection (the
// same number in two transactions: it was not prepared again), 0 when there is none.
qint64 PreparedStatement(Database &database, const QString &sql)
{
    return database
        .SelectValue(QStringLiteral("SELECT MAX(MON$STATEMENT_ID) FROM MON$STATEMENTS "
                                    "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                    "AND CAST(MON$SQL_TEXT AS VARCHAR(200)) = ?"),
                     {sql})
        .toLongLong();
}

// Statements kept from one transaction to the next (committed or rolled back) run in the
// transaction open when they run: they see its own writes and what other connections committed,
// and what they write goes with it; a text value stored as a blob is written and read back too.
TEST_P(KeptStatementTest, AStatementKeptPastItsTransactionRunsInTheNextOne)
{
    m_db->ExecSQL(QStringLiteral("CREATE TABLE TESTI (ID INTEGER NOT NULL PRIMARY KEY, TESTO %1)")
                      .arg(IsFirebird() ? QStringLiteral("BLOB SUB_TYPE 1") : QStringLiteral("TEXT")));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM RIGHE WHERE ID > ?");
    const QString writeText = QStringLiteral("INSERT INTO TESTI (ID, TESTO) VALUES (?, ?)");
    const QString readText = QStringLiteral("SELECT TESTO FROM TESTI WHERE ID = ?");
    const auto text = [](int id) { return QStringLiteral("testo %1 ").arg(id).repeated(50); };
    auto other = Connect(QStringLiteral("System"));
    // Working tables of a local SQLite file come and go in between: Firebird's statements do
    // not depend on them.
    db::Alias localAlias = m_alias;
    localAlias.engine = db::Engine::SQLite;
    localAlias.database = m_dir.filePath(QStringLiteral("lavoro.sqlite"));
    Database local(QStringLiteral("Local"));
    local.SetAlias(localAlias);
    int committed = 0;
    qint64 prepared = 0;
    for (int round = 1; round <= 3; ++round) {
        const int id = round * 10;
        local.ExecSQL(QStringLiteral("CREATE TABLE LAVORO%1 (ID INTEGER)").arg(round));
        Insert(*other, id + 1); // committed by another connection before this transaction...
        ++committed;
        Transaction transaction(*m_db);
        Insert(*m_db, id);
        if (round == 2 && IsFirebird()) { // ... and while it is open (SQLite has it wait)
            Insert(*other, id + 2);
            ++committed;
        }
        EXPECT_EQ(Rows(*m_db), committed + 1) << round;
        EXPECT_EQ(Note(*m_db, id), QStringLiteral("riga %1").arg(id));
        m_db->ExecSQL(writeText, {id, text(id)});
        EXPECT_EQ(m_db->SelectValue(readText, {id}).toString(), text(id));
        if (IsFirebird()) {
            const qint64 now = PreparedStatement(*m_db, count);
            EXPECT_NE(now, 0);
            if (round > 1) {
                EXPECT_EQ(now, prepared) << "prepared again in round " << round;
            }
            prepared = now;
        }
        EXPECT_EQ(Rows(*other), committed) << round;
        if (round == 2) continue; // rolled back
        transaction.Commit();
        ++committed;
    }
    EXPECT_EQ(Rows(*m_db), committed);
    EXPECT_EQ(Rows(*other), committed);
    EXPECT_EQ(Note(*other, 20), QString());
    EXPECT_EQ(other->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TESTI")).toInt(), 2);
    EXPECT_TRUE(other->SelectValue(readText, {20}).isNull());
    EXPECT_EQ(other->SelectValue(readText, {30}).toString(), text(30));
    // Outside a transaction a kept write commits on its own.
    Insert(*m_db, 40);
    EXPECT_EQ(Rows(*other), committed + 1);
}

// Two connections keeping the same texts, their transactions interleaved: each statement runs
// in its own connection's transaction, and each transaction's end takes only its own rows.
TEST_P(KeptStatementTest, TwoConnectionsKeepTheirOwnStatements)
{
    if (!IsFirebird()) GTEST_SKIP() << "one SQLite connection writes at a time";
    auto other = Connect(QStringLiteral("System"));
    int expected = 0;
    for (int round = 1; round <= 3; ++round) {
        Transaction mine(*m_db);
        Transaction theirs(*other);
        Insert(*m_db, round * 10);
        Insert(*other, round * 10 + 1);
        Insert(*m_db, round * 10 + 2);
        EXPECT_EQ(Rows(*m_db), expected + 2) << round;
        EXPECT_EQ(Rows(*other), expected + 1) << round;
        Insert(*other, round * 10 + 3);
        // Alternately one connection commits and the other rolls back.
        if (round % 2) {
            mine.Commit();
            EXPECT_EQ(Rows(*other), expected + 4) << round;
        } else {
            theirs.Commit();
            EXPECT_EQ(Rows(*m_db), expected + 4) << round;
        }
        expected += 2;
    }
    EXPECT_EQ(Rows(*m_db), 6);
    const QString ids = QStringLiteral("SELECT LIST(ID, ',') FROM (SELECT ID FROM RIGHE ORDER BY ID)");
    EXPECT_EQ(m_db->SelectValue(ids).toString(), QStringLiteral("10,12,21,23,30,32"));
}

// Between two transactions that keep their statements: a change of the tables on this
// connection or another one, and a reconnection. The statements run on the tables as they are,
// with the triggers they have.
TEST_P(KeptStatementTest, KeptStatementsSurviveChangesBetweenTransactions)
{
    const auto work = [&](int id) {
        Transaction transaction(*m_db);
        Insert(*m_db, id);
        const int rows = Rows(*m_db);
        const QString note = Note(*m_db, id);
        transaction.Commit();
        EXPECT_EQ(note, QStringLiteral("riga %1").arg(id));
        return rows;
    };
    EXPECT_EQ(work(1), 1);
    m_db->ExecSQL(QStringLiteral("ALTER TABLE RIGHE ADD EXTRA INTEGER"));
    EXPECT_EQ(work(2), 2);
    {
        auto other = Connect(QStringLiteral("System"));
        other->ExecSQL(QStringLiteral("CREATE TABLE ALTRE (ID INTEGER NOT NULL PRIMARY KEY)"));
        other->ExecSQL(IsFirebird() ? QStringLiteral("ALTER TABLE RIGHE ALTER NOTE TYPE VARCHAR(30)")
                                    : QStringLiteral("ALTER TABLE RIGHE DROP COLUMN EXTRA"));
    }
    EXPECT_EQ(work(3), 3);
    m_db->Close();
    m_db->Open();
    EXPECT_EQ(work(4), 4);
    {
        Transaction transaction(*m_db);
        m_db->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)"),
                      {5, QStringLiteral("una nota di trenta caratteri!")});
        transaction.Commit();
    }
    EXPECT_EQ(Note(*m_db, 5), QStringLiteral("una nota di trenta caratteri!"));
    // A trigger another connection adds acts on the statements kept from before it.
    {
        auto other = Connect(QStringLiteral("System"));
        other->ExecSQL(IsFirebird()
                           ? QStringLiteral("CREATE TRIGGER T_RIGHE FOR RIGHE BEFORE INSERT AS "
                                            "BEGIN NEW.NOTE = UPPER(NEW.NOTE); END")
                           : QStringLiteral("CREATE TRIGGER T_RIGHE AFTER INSERT ON RIGHE BEGIN "
                                            "UPDATE RIGHE SET NOTE = UPPER(NOTE) WHERE ID = NEW.ID; END"));
    }
    Transaction transaction(*m_db);
    Insert(*m_db, 6);
    EXPECT_EQ(Note(*m_db, 6), QStringLiteral("RIGA 6"));
    transaction.Commit();
}

// A read left half way when its transaction ended, and the same read finished or read to its end:
// in the next transaction each runs from the start on the rows as they are then.
TEST_P(KeptStatementTest, AReadLeftOpenAtTheEndOfATransactionRunsAgainInTheNext)
{
    const QString sql = QStringLiteral("SELECT ID FROM RIGHE WHERE ID > ? ORDER BY ID");
    const auto read = [&](int atMost) {
        QList<int> seen;
        QSqlQuery query = m_db->Run(sql, {0});
        while (seen.size() < atMost && query.next())
            seen << query.value(0).toInt();
        return seen;
    };
    const auto sorted = [](QList<int> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    QList<int> committed;
    for (int round = 0; round < 3; ++round) {
        {
            // Round 0 leaves the result half read, round 1 reads it to its end, round 2 stops on
            // the last row and rolls back.
            Transaction transaction(*m_db);
            Insert(*m_db, round * 2 + 1);
            Insert(*m_db, round * 2 + 2);
            const QList<int> seen = read(round == 0 ? 1 : round == 1 ? 100 : int(committed.size()) + 2);
            EXPECT_EQ(seen, sorted(committed + QList<int>{round * 2 + 1, round * 2 + 2}).first(seen.size()))
                << round;
            EXPECT_EQ(seen.size(), round == 0 ? 1 : committed.size() + 2) << round;
            if (round < 2) {
                transaction.Commit();
                committed << round * 2 + 1 << round * 2 + 2;
            }
        }
        Transaction transaction(*m_db);
        Insert(*m_db, 100 + round);
        EXPECT_EQ(read(100), sorted(committed + QList<int>{100 + round})) << round;
        transaction.Commit();
        committed = sorted(committed + QList<int>{100 + round});
    }
}

// A cached statement that ran in a transaction runs again outside any once that transaction has
// ended: a read sees what is committed, a write commits on its own.
TEST_P(KeptStatementTest, ACachedStatementRunsOutsideATransactionAfterRunningInOne)
{
    const QString read = QStringLiteral("SELECT NOTE FROM RIGHE WHERE ID = ?");
    const QString write = QStringLiteral("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)");
    const auto note = [&](int id) {
        QSqlQuery &query = m_db->Cached(read);
        db::Exec(query, {id});
        const QString found = query.next() ? query.value(0).toString() : QString();
        query.finish();
        return found;
    };
    auto other = Connect(QStringLiteral("System"));
    for (int round = 1; round <= 2; ++round) {
        {
            Transaction transaction(*m_db);
            db::Exec(m_db->Cached(write), {round * 10, QStringLiteral("dentro")});
            EXPECT_EQ(note(round * 10), QStringLiteral("dentro"));
            if (round == 1) transaction.Commit();
        }
        db::Exec(m_db->Cached(write), {round * 10 + 1, QStringLiteral("fuori")});
        EXPECT_EQ(note(round * 10 + 1), QStringLiteral("fuori"));
        EXPECT_EQ(Note(*other, round * 10 + 1), QStringLiteral("fuori"));
    }
    EXPECT_EQ(note(10), QStringLiteral("dentro"));
    EXPECT_EQ(note(20), QString());
    EXPECT_EQ(Rows(*other), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptStatementTest,
                         ::testing::Values(db::Engine::Firebird, db::Engine::SQLite), test::EngineName);

} // namespace
