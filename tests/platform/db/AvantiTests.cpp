// A walk over a result whose fetch the server refuses half-way: an error, never an early end.

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets up a real Firebird file with a procedure that returns 1, 2, 3 and so on up to 5, but raises
// an exception at the first number above its argument.
class AvantiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        db::Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.database = m_dir.filePath(QStringLiteral("a.fdb"));
        alias.user = QStringLiteral("SYSDBA");
        db::CreateFirebirdDatabase(alias);
        // Done before the connection opens. Without forced writes Firebird leaves flushing to the
        // operating system, which is enough for a database that lives only as long as the test.
        db::SetForcedWrites(alias, false);
        m_db.SetAlias(alias);
        m_db.Open();
        // Three rows, then the exception a procedure raises on a row it cannot make.
        db::ApplySchema(m_db, {{QStringLiteral("001_rotta.sql"),
                                QStringLiteral("CREATE EXCEPTION RIGA_ROTTA 'riga 3 illeggibile';\n"
                                               "SET TERM ^ ;\nCREATE PROCEDURE RIGHE (FINO INTEGER)\n"
                                               "RETURNS (N INTEGER) AS\nBEGIN\n  N = 1;\n"
                                               "  WHILE (N <= 5) DO BEGIN\n"
                                               "    IF (N > FINO) THEN EXCEPTION RIGA_ROTTA;\n"
                                               "    SUSPEND;\n    N = N + 1;\n  END\nEND^\n"
                                               "SET TERM ; ^\n")}});
    }

    // Declared before the connection, so it is destroyed after it and the database is closed
    // before its folder is removed.
    QTemporaryDir m_dir;
    db::Database m_db{QStringLiteral("Varnetica")};
};

TEST_F(AvantiTest, AFetchRefusedHalfWayThrowsTheServersReasonAfterTheRowsBefore)
{
    struct Caso {
        int fino;
        QList<int> letti;
        bool rotta;
    };
    // RIGHE(5) ends normally, RIGHE(2) raises at N = 3 after two rows, and RIGHE(0) raises before
    // any row. The exception text is fixed, so it says "riga 3" in both failing cases.
    for (const Caso &c : {Caso{5, {1, 2, 3, 4, 5}, false}, Caso{2, {1, 2}, true}, Caso{0, {}, true}}) {
        for (const bool soloAvanti : {true, false}) {
            // Lives outside the try block, so the rows read before an exception can still be
            // compared afterwards.
            QList<int> letti;
            try {
                // Run is inside the try block too, so an error raised on execution counts the same
                // as one raised by a later fetch.
                QSqlQuery q = m_db.Run(QStringLiteral("SELECT N FROM RIGHE(?)"), {c.fino}, soloAvanti);
                while (db::Avanti(q))
                    letti << q.value(0).toInt();
                EXPECT_FALSE(c.rotta) << "a broken walk ended as complete after " << letti.size();
            } catch (const db::Error &e) {
                EXPECT_TRUE(c.rotta) << e.what();
                EXPECT_TRUE(e.Message().contains(QStringLiteral("riga 3 illeggibile"))) << e.what();
            }
            EXPECT_EQ(letti, c.letti) << c.fino;
        }
    }
}

TEST_F(AvantiTest, ADatasetReadingToItsEndThrowsToo)
{
    db::Query query(&m_db);
    query.SetSQL(QStringList{QStringLiteral("SELECT N FROM RIGHE(2)")});
    query.Open();
    // Counting reads the remaining rows and so reaches the third one, where the procedure raises.
    EXPECT_THROW(query.RecordCount(), db::Error);
}

} // namespace
