// The recomputed selectivity of the company's indexes and the once-a-day run in the background.

#include "app/IndexStatistics.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

class IndexStatisticsTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        db::Database &main = *m_company.varnetica;
        // An index made on an empty table, as a new company has them, then ten groups filled in.
        main.ExecSQL(QStringLiteral("CREATE TABLE PROVA (ID INTEGER NOT NULL PRIMARY KEY, GRUPPO INTEGER)"));
        main.ExecSQL(QStringLiteral("CREATE INDEX PROVA_GRUPPO ON PROVA (GRUPPO)"));
        main.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
                                    "INSERT INTO PROVA VALUES (:I, MOD(:I, 10)); I = I + 1; END END"));
    }

    double Selectivity()
    {
        return m_company.varnetica
            ->SelectValue(QStringLiteral(
                "SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'PROVA_GRUPPO'"))
            .toDouble();
    }

    db::Alias Company() const { return db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")); }

    test::Company m_company;
};

TEST_F(IndexStatisticsTest, EveryIndexGetsTheSelectivityOfItsRowsUnlessStopped)
{
    EXPECT_EQ(Selectivity(), 0.0);
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(app::RecomputeIndexStatistics(*m_company.varnetica, &stopped), 0);
    EXPECT_EQ(Selectivity(), 0.0);

    const int done = app::RecomputeIndexStatistics(*m_company.varnetica);
    // The company's own indexes (many) besides the test table's two; none of the system's.
    EXPECT_GT(done, 2);
    EXPECT_LT(done,
              m_company.varnetica->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES")).toInt());
    EXPECT_FLOAT_EQ(Selectivity(), 0.1f);
}

TEST_F(IndexStatisticsTest, TheFirstStartOfTheDayRecomputesInTheBackgroundAndTheNextOnesDoNot)
{
    const QDate today(2026, 12, 15);
    const app::IndexStatisticsMarker marker(Company());
    EXPECT_FALSE(marker.DoneOn(today));
    auto owner = std::make_unique<QObject>();

    QThread *thread = app::StartDailyIndexStatistics(Company(), owner.get(), today);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->wait());
    EXPECT_FLOAT_EQ(Selectivity(), 0.1f);
    EXPECT_TRUE(marker.DoneOn(today));
    EXPECT_FALSE(marker.DoneOn(today.addDays(1)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(app::StartDailyIndexStatistics(Company(), owner.get(), today), nullptr);
    // The next day runs again; the owner ending meanwhile waits for the thread.
    EXPECT_NE(app::StartDailyIndexStatistics(Company(), owner.get(), today.addDays(1)), nullptr);
    owner.reset();
}

// Two workstations on the server: one recomputes its statistics and keeps its transaction open
// while the other applies a new schema script, creates a table of its own and recomputes its
// statistics too. Neither refuses the other, and only the schema work moves the count of schema
// changes that makes every workstation prepare its statements again.
TEST(IndexStatisticsServerTest, AWorkstationsStatisticsAndAnothersSchemaWorkNeverRefuseEachOther)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder dataFolder;
    QList<db::SchemaScript> scripts = CompanySchemaScripts();
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("statistiche.fdb"), scripts);
    const auto open = [&alias](const QString &name) {
        auto database = std::make_unique<db::Database>(name);
        database->SetAlias(alias);
        database->Open();
        return database;
    };
    auto statistiche = open(QStringLiteral("Statistiche"));
    auto altra = open(QStringLiteral("Varnetica"));
    const auto changes = [&altra] {
        return altra->SelectValue(QStringLiteral("SELECT SUM(CHANGES) FROM SCHEMA_CHANGES")).toLongLong();
    };
    const qint64 before = changes();

    db::Transaction recomputing(*statistiche);
    EXPECT_GT(app::RecomputeIndexStatistics(*statistiche), 0);

    scripts << db::SchemaScript{QStringLiteral("999_prova.sql"),
                                QStringLiteral("CREATE TABLE PROVA_SCRIPT (ID INTEGER);\n"
                                               "CREATE INDEX PROVA_SCRIPT_ID ON PROVA_SCRIPT (ID);\n")};
    EXPECT_EQ(db::ApplySchema(*altra, scripts), 1);
    {
        db::Transaction transaction(*altra);
        altra->ExecSQL(QStringLiteral("CREATE TABLE PROVA_ALTRA (ID INTEGER)"));
        transaction.Commit();
    }
    const qint64 afterSchemaWork = changes();
    EXPECT_GT(afterSchemaWork, before);
    // The other workstation's statistics leave the indexes still held to the first: only the new
    // script's index is done.
    EXPECT_EQ(app::RecomputeIndexStatistics(*altra), 1);
    recomputing.Commit();
    EXPECT_EQ(changes(), afterSchemaWork);
}

} // namespace
