// Searching and confirming with large tables open, on an embedded Firebird database, each case
// against its baseline in the same run, with the ratio printed against its goal:
// - Locate on the key of a 200,000-row table just opened, against a prepared
//   "SELECT ... WHERE key = ?" (goal: at most 1.5 times in every repetition);
// - Refresh of a 200,000-row table standing on key 150,000, against one prepared
//   "SELECT ... WHERE key = ?" of that key (goal: at most 1.5 times in every repetition);
// these two interleave the case and its baseline in each repetition and compare their CPU time;
// - "Conferma" (a row edited and posted, then the commit) while a 200,000-row grid opened after
//   the editing transaction's first write shows its first 100 rows, against the same with no
//   grid (goal: at most 1.2 times).
// The baselines read in one read-only transaction, as a driver loop would.
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "support/Articles.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using namespace db;

namespace {

using bench::Quick;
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
constexpr int RefreshesPerRepetition = 200;

constexpr int Repetitions = 15;

// Each repetition runs a batch of the case and a batch of its baseline, the first side
// alternating, so that both meet the same load; the ratio of every repetition is kept and the
// median and the worst are reported with the goal (by CPU time).
struct Paired {
    std::vector<double> caseMs, baselineMs, ratios;

    // `prepare` readies the case before each repetition, outside the time.
    template <class Case, class Baseline, class Prepare>
    void Run(benchmark::State &state, Case &&measured, Baseline &&baseline, Prepare &&prepare)
    {
        for (auto _ : state) {
            prepare();
            double c = 0, b = 0;
            const auto timeCase = [&] {
                const double start = bench::ThreadCpuMs();
                measured();
                c = bench::ThreadCpuMs() - start;
            };
            const auto timeBaseline = [&] {
                const double start = bench::ThreadCpuMs();
                baseline();
                b = bench::ThreadCpuMs() - start;
            };
            if (caseMs.size() % 2 == 0) {
                timeCase();
                timeBaseline();
            } else {
                timeBaseline();
                timeCase();
            }
            caseMs.push_back(c);
            baselineMs.push_back(b);
            ratios.push_back(b > 0 ? c / b : 0);
            state.SetIterationTime(c / 1000.0);
        }
        state.counters["case_ms"] = bench::Median(caseMs);
        state.counters["baseline_ms"] = bench::Median(baselineMs);
        state.counters["ratio"] = bench::Median(ratios);
        state.counters["worst"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    }

    void Print(const char *what, double goal) const
    {
        if (ratios.empty()) return;
        std::vector<double> sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%s: median %.2f, worst %.2f times the baseline over %zu repetitions (CPU; goal: at "
                    "most %.1f in every one) %s\n  ratios:",
                    what, bench::Median(ratios), sorted.back(), ratios.size(), goal,
                    sorted.back() <= goal ? "met" : "NOT MET");
        for (double ratio : ratios)
            std::printf(" %.2f", ratio);
        std::printf("\n");
    }
};

Paired g_locate, g_refresh;

// Locates spread over the table on a table just opened (its opening is not counted), against
// as many executions of a prepared "SELECT ... WHERE key = ?". Each side reads keys of its own,
// every other one of the same spread: with the same keys the side that ran first would read
// the pages from disk and leave them in the cache to the other.
void LocateKey(benchmark::State &state)
{
    Database &database = Shared().database;
    std::int64_t locate = 0, select = 0;
    std::unique_ptr<Table> table;
    g_locate = {};
    g_locate.Run(
        state,
        [&] {
            for (int i = 0; i < LocatesPerOpen; ++i) {
                if (!table->Locate(QStringLiteral("COD_ART"), KeyFor(2 * locate++)))
                    state.SkipWithError("not found");
                benchmark::DoNotOptimize(table->FieldByName(QStringLiteral("PREZZO")).AsFloat());
            }
        },
        [&] {
            // The driver loop's reads in one read-only transaction of their own, with the
            // statement prepared in it (the driver ties a statement to its transaction), so that
            // the case's datasets do not read in it.
            Transaction readOnly(database, Database::Access::ReadOnly);
            QSqlQuery query(database.Connection());
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("SELECT * FROM ARTICOLI WHERE COD_ART = ?"));
            for (int i = 0; i < LocatesPerOpen; ++i) {
                query.bindValue(0, KeyFor(2 * select++ + 1));
                query.exec();
                if (!query.next()) state.SkipWithError("not found");
                for (int column = 0; column < 6; ++column)
                    benchmark::DoNotOptimize(query.value(column));
                benchmark::DoNotOptimize(query.value(3).toDouble());
                query.finish();
            }
            query = QSqlQuery();
            readOnly.Commit();
        },
        [&] {
            table = std::make_unique<Table>(&database, QStringLiteral("ARTICOLI"));
            table->Open();
        });
}

int RefreshKey()
{
    return TableRows() * 3 / 4;
}

// Refreshes of a table standing on a far key, against as many executions of one prepared
// "SELECT ... WHERE key = ?" of that key.
void RefreshFarKey(benchmark::State &state)
{
    Database &database = Shared().database;
    Table table(&database, QStringLiteral("ARTICOLI"));
    table.Open();
    if (!table.Locate(QStringLiteral("COD_ART"), RefreshKey())) state.SkipWithError("not found");
    g_refresh = {};
    g_refresh.Run(
        state,
        [&] {
            for (int i = 0; i < RefreshesPerRepetition; ++i) {
                table.Refresh();
                benchmark::DoNotOptimize(table.FieldByName(QStringLiteral("PREZZO")).AsFloat());
            }
        },
        [&] {
            Transaction readOnly(database, Database::Access::ReadOnly);
            QSqlQuery query(database.Connection());
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("SELECT * FROM ARTICOLI WHERE COD_ART = ?"));
            for (int i = 0; i < RefreshesPerRepetition; ++i) {
                query.bindValue(0, RefreshKey());
                query.exec();
                if (!query.next()) state.SkipWithError("not found");
                for (int column = 0; column < 6; ++column)
                    benchmark::DoNotOptimize(query.value(column));
                query.finish();
            }
            query = QSqlQuery();
            readOnly.Commit();
        },
        [] {});
    state.counters["rows_read"] = table.FetchedCount();
    if (table.FieldByName(QStringLiteral("COD_ART")).AsInteger() != RefreshKey())
        state.SkipWithError("refresh lost its row");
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

} // namespace

V2K_BENCHMARK(LocateKey).Unit(benchmark::kMillisecond).UseManualTime().Iterations(Repetitions);
V2K_BENCHMARK(RefreshFarKey).Unit(benchmark::kMillisecond).UseManualTime().Iterations(Repetitions);
V2K_BENCHMARK(ConfirmWithGridOpen).Unit(benchmark::kMillisecond).Iterations(30);
V2K_BENCHMARK(ConfirmWithNoGrid).Unit(benchmark::kMillisecond).Iterations(30);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_locate.Print("Locate on the key", 1.5);
    g_refresh.Print("Refresh on a far key", 1.5);
    reporter.PrintRatio("Conferma with a grid open", "ConfirmWithGridOpen", "ConfirmWithNoGrid", 1.2);
    benchmark::Shutdown();
    return 0;
}
