// A long job that shows its progress (the stock check, the inventory's analysis) on a company on
// the server: 2,000 stock reads outside a transaction, each followed by the events of a progress
// bar, within one pass of the event loop, against the same loop inside one read-only transaction,
// where no read looks at the count of schema changes (goal: at most 1.1x, the median of
// interleaved pairs). The loop is one user action: the count is read once in it, not once a row.
// It needs the test server (V2K_FB_SERVER, V2K_FB_SERVER_USER, V2K_FB_SERVER_PASSWORD);
// V2K_BENCH_QUICK=1 reads 50 rows so that CI only exercises the code.

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using bench::Quick;

int Rows()
{
    return Quick() ? 50 : 2000;
}

const db::SchemaScript kSchema{QStringLiteral("001_giacenze.sql"),
                               QStringLiteral("CREATE TABLE GIACENZE (ARTICOLO INTEGER NOT NULL PRIMARY "
                                              "KEY, QUANTITA DOUBLE PRECISION);")};

// The stock table in a database of its own on the server (which runs on this machine), filled
// through the embedded engine before the server opens it.
struct Fixture {
    QTemporaryDir folder;
    db::Database database{QStringLiteral("Varnetica")};

    Fixture()
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("giacenze.fdb"));
        db::Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.database = path;
        alias.user = QStringLiteral("SYSDBA");
        {
            db::Database embedded(QStringLiteral("Riempimento"));
            embedded.SetAlias(alias);
            db::EnsureDatabase(embedded, {kSchema});
            embedded.ExecSQL(
                QStringLiteral("EXECUTE BLOCK AS DECLARE A INTEGER = 1; BEGIN WHILE (A <= %1) DO "
                               "BEGIN INSERT INTO GIACENZE VALUES (:A, :A * 2); A = A + 1; END END")
                    .arg(Rows()));
            bench::RecomputeStatistics(embedded);
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        alias.database = qEnvironmentVariable("V2K_FB_SERVER") + QLatin1Char(':') + path;
        alias.user = qEnvironmentVariable("V2K_FB_SERVER_USER", QStringLiteral("SYSDBA"));
        alias.password = qEnvironmentVariable("V2K_FB_SERVER_PASSWORD");
        database.SetAlias(alias);
        database.Open();
    }
};

// The job: each article's stock, then the progress bar's events.
void Loop(db::Database &database)
{
    double total = 0;
    for (int articolo = 1; articolo <= Rows(); ++articolo) {
        QSqlQuery giacenza =
            database.Run(QStringLiteral("SELECT QUANTITA FROM GIACENZE WHERE ARTICOLO = ?"), {articolo});
        if (giacenza.next()) total += giacenza.value(0).toDouble();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    benchmark::DoNotOptimize(total);
}

// Runs `job` as the user's action does: from the event loop, which then waits again.
template <class Job> bench::Costo AsAnAction(Job job)
{
    bench::Costo costo;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        costo = bench::Misura(job);
        loop.quit();
    });
    loop.exec();
    return costo;
}

void ProgressLoop(benchmark::State &state)
{
    Fixture &fixture = bench::Shared<Fixture>();
    db::Database &database = fixture.database;
    bench::TimePairs(
        state, "Progress loop of stock reads", [&] { return AsAnAction([&] { Loop(database); }); },
        [&] {
            return AsAnAction([&] {
                db::Transaction reads(database, db::Database::Access::ReadOnly);
                Loop(database);
            });
        },
        1.1);
}

} // namespace

V2K_BENCHMARK(ProgressLoop).Unit(benchmark::kMillisecond).UseManualTime().Iterations(11);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("V2K_FB_SERVER")) {
        std::puts("skipped: no test server (V2K_FB_SERVER)");
        return 0;
    }
    return bench::Main(argc, argv, bench::App::Console);
}
