// Searching and confirming with large tables open, on an embedded Firebird database, each case
// against its baseline in the same run, with the ratio printed against its goal:
// - Locate on the key of a 200,000-row table just opened, against a prepared
//   "SELECT ... WHERE key = ?" (goal: at most 1.5 times);
// - Refresh of a 200,000-row table standing on key 150,000, against one prepared
//   "SELECT ... WHERE key = ?" of that key (goal: at most 1.5 times);
// - "Conferma" (a row edited and posted, then the commit) while a 200,000-row grid opened after
//   the editing transaction's first write shows its first 100 rows, against the same with no
//   grid (goal: at most 1.2 times).
// The baselines read in one read-only transaction, as a driver loop would.
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "support/Articles.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace db;

namespace {

bool Quick()
{
    return qEnvironmentVariableIntValue("V2K_BENCH_QUICK") == 1;
}
int TableRows()
{
    return Quick() ? 2000 : 200000;
}

struct Fixture {
    QTemporaryDir dir;
    Database database{QStringLiteral("Varnetica")};

    Fixture()
    {
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = dir.filePath(QStringLiteral("bench.fdb"));
        CreateFirebirdDatabase(alias);
        database.SetAlias(alias);
        database.Open();
        bench::CreateArticles(database, TableRows());
        database.ExecSQL(
            QStringLiteral("CREATE TABLE SCHEDA (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(40))"));
        database.ExecSQL(QStringLiteral("INSERT INTO SCHEDA VALUES (1, 'prima')"));
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Keys spread over the table, past the rows a freshly opened table has read.
int KeyFor(std::int64_t iteration)
{
    const int span = TableRows() - 1000;
    return 1000 + int((iteration * 7919) % span);
}

constexpr int LocatesPerOpen = 256;

void LocateKey(benchmark::State &state)
{
    Database &database = Shared().database;
    auto table = std::make_unique<Table>(&database, QStringLiteral("ARTICOLI"));
    table->Open();
    std::int64_t i = 0;
    for (auto _ : state) {
        if (!table->Locate(QStringLiteral("COD_ART"), KeyFor(i))) state.SkipWithError("not found");
        benchmark::DoNotOptimize(table->FieldByName(QStringLiteral("PREZZO")).AsFloat());
        if (++i % LocatesPerOpen == 0) {
            state.PauseTiming();
            table = std::make_unique<Table>(&database, QStringLiteral("ARTICOLI"));
            table->Open();
            state.ResumeTiming();
        }
    }
}

void PreparedSelectByKey(benchmark::State &state)
{
    Database &database = Shared().database;
    Transaction readOnly(database, Database::Access::ReadOnly);
    QSqlQuery query(database.Connection());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM ARTICOLI WHERE COD_ART = ?"));
    std::int64_t i = 0;
    for (auto _ : state) {
        query.bindValue(0, KeyFor(i++));
        query.exec();
        if (!query.next()) state.SkipWithError("not found");
        for (int column = 0; column < 6; ++column)
            benchmark::DoNotOptimize(query.value(column));
        benchmark::DoNotOptimize(query.value(3).toDouble());
        query.finish();
    }
}

int RefreshKey()
{
    return TableRows() * 3 / 4;
}

void RefreshFarKey(benchmark::State &state)
{
    Database &database = Shared().database;
    Table table(&database, QStringLiteral("ARTICOLI"));
    table.Open();
    if (!table.Locate(QStringLiteral("COD_ART"), RefreshKey())) state.SkipWithError("not found");
    for (auto _ : state) {
        table.Refresh();
        benchmark::DoNotOptimize(table.FieldByName(QStringLiteral("PREZZO")).AsFloat());
    }
    state.counters["rows_read"] = table.FetchedCount();
    if (table.FieldByName(QStringLiteral("COD_ART")).AsInteger() != RefreshKey())
        state.SkipWithError("refresh lost its row");
}

void SelectOfTheRefreshedKey(benchmark::State &state)
{
    Database &database = Shared().database;
    Transaction readOnly(database, Database::Access::ReadOnly);
    QSqlQuery query(database.Connection());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM ARTICOLI WHERE COD_ART = ?"));
    for (auto _ : state) {
        query.bindValue(0, RefreshKey());
        query.exec();
        if (!query.next()) state.SkipWithError("not found");
        for (int column = 0; column < 6; ++column)
            benchmark::DoNotOptimize(query.value(column));
        query.finish();
    }
}

// One "Conferma": a row of a small table edited and posted in the editing transaction, and the
// commit. Another editor has posted a row first, so that the transaction has written; with
// withGrid the big grid is opened after that write, and reads in the transaction.
void Confirm(benchmark::State &state, bool withGrid)
{
    Database &database = Shared().database;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        database.StartTransaction();
        Table card(&database, QStringLiteral("SCHEDA"));
        card.Open();
        card.Edit();
        card.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("prima %1").arg(round));
        card.Post();
        std::unique_ptr<Table> grid;
        if (withGrid) {
            grid = std::make_unique<Table>(&database, QStringLiteral("ARTICOLI"));
            grid->Open();
            grid->FetchMore(99);
        }
        state.ResumeTiming();

        card.Edit();
        card.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("giro %1").arg(++round));
        card.Post();
        database.Commit();

        state.PauseTiming();
        if (grid) state.counters["grid_rows_read"] = grid->FetchedCount();
        grid.reset();
        state.ResumeTiming();
    }
}

void ConfirmWithGridOpen(benchmark::State &state)
{
    Confirm(state, true);
}

void ConfirmWithNoGrid(benchmark::State &state)
{
    Confirm(state, false);
}

// Keeps each case's time per iteration, so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char *what, const std::string &measured, const std::string &baseline, double goal)
    {
        if (!times.count(measured) || !times.count(baseline) || times[baseline] <= 0) return;
        const double ratio = times[measured] / times[baseline];
        std::printf("%s: %.2f times the baseline (goal: at most %.1f) %s\n", what, ratio, goal,
                    ratio <= goal ? "met" : "NOT MET");
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(LocateKey)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(PreparedSelectByKey)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(RefreshFarKey)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(SelectOfTheRefreshedKey)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(ConfirmWithGridOpen)->Unit(benchmark::kMillisecond)->Iterations(Quick() ? 3 : 30);
BENCHMARK(ConfirmWithNoGrid)->Unit(benchmark::kMillisecond)->Iterations(Quick() ? 3 : 30);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Locate on the key", "LocateKey", "PreparedSelectByKey", 1.5);
    reporter.PrintRatio("Refresh on a far key", "RefreshFarKey", "SelectOfTheRefreshedKey", 1.5);
    reporter.PrintRatio("Conferma with a grid open", "ConfirmWithGridOpen", "ConfirmWithNoGrid", 1.2);
    benchmark::Shutdown();
    return 0;
}
