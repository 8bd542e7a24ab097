// Datasets against plain QtSql on an embedded Firebird database. Each case runs beside its
// baseline in the same run, alternating which goes first, and reports the medians, their ratio
// and the ratio it is held to:
// - the first walk of every row of a large table in a process (Table against a forward-only
//   QSqlQuery), each walk in a fresh child process of this program;
// - later walks of the same table in this process;
// - appending and posting rows in one transaction through Table against prepared inserts,
//   each into a table of its own created for the iteration;
// - the memory taken by opening the large table and reading its first 100 rows, in a fresh
//   child process, against its limit in MB.
// V2K_BENCH_QUICK=1 shrinks the sizes and the repetitions so that CI only exercises the code.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "support/Articles.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace db;

namespace {

constexpr double WalkGoal = 1.5;
constexpr double AppendGoal = 1.5;
constexpr double FirstRowsGoalMb = 50.0;
const QString ChildOption = QStringLiteral("--child");

using bench::Quick;
int TableRows()
{
    return Quick() ? 500 : 200000;
}
int AppendRows()
{
    return Quick() ? 100 : 10000;
}
int PairCount()
{
    return Quick() ? 1 : 5;
}

long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Alias BenchAlias(const QString &path)
{
    Alias alias;
    alias.name = QStringLiteral("Varnetica");
    alias.user = QStringLiteral("SYSDBA");
    alias.database = path;
    return alias;
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.fdb"));
    Database database{QStringLiteral("Varnetica")};

    Fixture()
    {
        const Alias alias = BenchAlias(path);
        CreateFirebirdDatabase(alias);
        database.SetAlias(alias);
        database.Open();
        bench::CreateArticles(database, TableRows());
        bench::RecomputeStatistics(database);
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// The two sides of a case; each returns its wall time in ms.
double WalkThroughTable(Database &database)
{
    QElapsedTimer timer;
    timer.start();
    Table table(&database, QStringLiteral("ARTICOLI"));
    table.Open();
    double sum = 0;
    for (; !table.Eof(); table.Next())
        sum += table.FieldByName(QStringLiteral("PREZZO")).AsFloat();
    benchmark::DoNotOptimize(sum);
    return double(timer.nsecsElapsed()) / 1e6;
}

double WalkThroughQuery(Database &database)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(database.Connection());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT * FROM ARTICOLI ORDER BY COD_ART"));
    double sum = 0;
    while (query.next())
        sum += query.value(3).toDouble();
    benchmark::DoNotOptimize(sum);
    return double(timer.nsecsElapsed()) / 1e6;
}

double AppendThroughTable(Database &database, const QString &tableName)
{
    QElapsedTimer timer;
    timer.start();
    Table table(&database, tableName);
    table.Open();
    database.StartTransaction();
    for (int i = 0; i < AppendRows(); ++i) {
        table.Append();
        table.FieldByName(QStringLiteral("COD_ART")).SetAsInteger(i);
        table.FieldByName(QStringLiteral("ID_ART")).SetAsString(QStringLiteral("N%1").arg(i));
        table.FieldByName(QStringLiteral("DESCRIZIONE")).SetAsString(QStringLiteral("Nuovo articolo"));
        table.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(i * 0.5);
        table.Post();
    }
    database.Commit();
    return double(timer.nsecsElapsed()) / 1e6;
}

double AppendThroughPreparedInserts(Database &database, const QString &tableName)
{
    QElapsedTimer timer;
    timer.start();
    database.StartTransaction();
    {
        QSqlQuery insert(database.Connection());
        insert.prepare(
            QStringLiteral("INSERT INTO %1 (COD_ART, ID_ART, DESCRIZIONE, PREZZO) VALUES (?, ?, ?, ?)")
                .arg(tableName));
        for (int i = 0; i < AppendRows(); ++i) {
            insert.bindValue(0, i);
            insert.bindValue(1, QStringLiteral("N%1").arg(i));
            insert.bindValue(2, QStringLiteral("Nuovo articolo"));
            insert.bindValue(3, i * 0.5);
            insert.exec();
        }
    }
    database.Commit();
    return double(timer.nsecsElapsed()) / 1e6;
}

// What a child process measures on the fixture's file, printed as one number on stdout.
int RunChild(const QString &mode, const QString &path)
{
    Database database(QStringLiteral("Varnetica"));
    database.SetAlias(BenchAlias(path));
    database.Open();
    double result = 0;
    if (mode == QLatin1String("walk-table")) {
        result = WalkThroughTable(database);
    } else if (mode == QLatin1String("walk-query")) {
        result = WalkThroughQuery(database);
    } else if (mode == QLatin1String("first-rows-table")) {
        const long before = ResidentKb();
        Table table(&database, QStringLiteral("ARTICOLI"));
        table.Open();
        for (int i = 0; i < 100 && !table.Eof(); ++i)
            table.Next();
        result = double(ResidentKb() - before) / 1024.0;
    } else if (mode == QLatin1String("first-rows-query")) {
        const long before = ResidentKb();
        QSqlQuery query(database.Connection());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM ARTICOLI ORDER BY COD_ART"));
        for (int i = 0; i < 100 && query.next(); ++i) {}
        result = double(ResidentKb() - before) / 1024.0;
    } else {
        return 2;
    }
    std::printf("%.3f\n", result);
    return 0;
}

// Runs this program as a child in the given mode; the connection of this process is closed
// first because the embedded server lets one process at a time open the file.
double InChild(const QString &mode)
{
    Shared().database.Close();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {ChildOption, mode, Shared().path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        throw std::runtime_error("child benchmark failed: " + child.readAllStandardError().toStdString());
    return child.readAllStandardOutput().trimmed().toDouble();
}

// Reports a pair of medians: the dataset's as the benchmark's time, the baseline's, and the
// ratio of the two against its goal.
void Report(benchmark::State &state, const std::vector<double> &subject, const std::vector<double> &baseline,
            double goal, const char *unit)
{
    const double s = Median(subject);
    const double b = Median(baseline);
    state.counters[std::string("dataset_") + unit] = s;
    state.counters[std::string("baseline_") + unit] = b;
    state.counters["ratio"] = b > 0 ? s / b : 0;
    state.counters["goal"] = goal;
}

// Every pair runs both sides once, the first side alternating.
template <typename Subject, typename Baseline>
void Pairs(benchmark::State &state, Subject subject, Baseline baseline, double goal)
{
    std::vector<double> subjectMs, baselineMs;
    for (auto _ : state) {
        const bool subjectFirst = subjectMs.size() % 2 == 0;
        double s = 0, b = 0;
        if (subjectFirst) s = subject();
        b = baseline();
        if (!subjectFirst) s = subject();
        subjectMs.push_back(s);
        baselineMs.push_back(b);
        state.SetIterationTime(s / 1000.0);
    }
    Report(state, subjectMs, baselineMs, goal, "ms");
}

void FirstWalk(benchmark::State &state)
{
    Shared();
    Pairs(
        state, [] { return InChild(QStringLiteral("walk-table")); },
        [] { return InChild(QStringLiteral("walk-query")); }, WalkGoal);
}

void LaterWalk(benchmark::State &state)
{
    Database &database = Shared().database;
    WalkThroughTable(database);
    WalkThroughQuery(database);
    Pairs(
        state, [&] { return WalkThroughTable(database); }, [&] { return WalkThroughQuery(database); },
        WalkGoal);
}

void AppendAndPost(benchmark::State &state)
{
    Database &database = Shared().database;
    // Counted over the whole program: a repetition of the case runs on the same database.
    static int tables = 0;
    auto newTable = [&] {
        const QString name = QStringLiteral("NUOVI_%1").arg(++tables);
        database.ExecSQL(
            QStringLiteral("CREATE TABLE %1 (COD_ART INTEGER NOT NULL PRIMARY KEY, "
                           "ID_ART VARCHAR(20), DESCRIZIONE VARCHAR(60), PREZZO DOUBLE PRECISION)")
                .arg(name));
        return name;
    };
    // Each side writes into a table created before the clock starts, so that neither meets
    // the garbage of an earlier iteration.
    Pairs(
        state,
        [&] {
            const QString name = newTable();
            return AppendThroughTable(database, name);
        },
        [&] {
            const QString name = newTable();
            return AppendThroughPreparedInserts(database, name);
        },
        AppendGoal);
}

void FirstRowsMemory(benchmark::State &state)
{
    Shared();
    std::vector<double> tableMb, queryMb;
    for (auto _ : state) {
        tableMb.push_back(InChild(QStringLiteral("first-rows-table")));
        queryMb.push_back(InChild(QStringLiteral("first-rows-query")));
        state.SetIterationTime(0.001);
    }
    state.counters["dataset_MB"] = Median(tableMb);
    state.counters["baseline_MB"] = Median(queryMb);
    state.counters["ratio"] = Median(tableMb) / FirstRowsGoalMb; // against the limit, not the baseline
    state.counters["goal"] = 1.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == ChildOption)
        return RunChild(arguments.at(2), arguments.at(3));

    for (auto [name, function] :
         {std::pair{"FirstWalk", &FirstWalk}, std::pair{"LaterWalk", &LaterWalk},
          std::pair{"AppendAndPost", &AppendAndPost}, std::pair{"FirstRowsMemory", &FirstRowsMemory}})
        bench::Register(name, function).UseManualTime().Iterations(PairCount()).Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
