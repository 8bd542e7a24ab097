#pragma once
// What every benchmark program here shares: the quick switch CI sets, statement execution for the
// direct baselines, the company each program opens in a data folder of its own, and main().

#include "app/Dati.h"
#include "app/IndexStatistics.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// V2K_BENCH_QUICK=1: each benchmark runs twice at minimal size, so that CI only exercises the code
// and a benchmark that cannot run a second time (a file or a row its first run left) fails there.
inline bool Quick()
{
    return qEnvironmentVariableIntValue("V2K_BENCH_QUICK") == 1;
}

// The iterations of every case under the quick switch.
constexpr benchmark::IterationCount QuickIterations = 2;

// Registers every benchmark of these programs. Under the quick switch a case runs QuickIterations
// whatever its full run asks for (Iterations, MinTime), so that CI only exercises the code and
// meets what a repetition leaves behind; otherwise it forwards to Google Benchmark. Use it through
// V2K_BENCHMARK(function) and V2K_BENCHMARK_CAPTURE(function, label, arguments...), or Register() once the
// application exists.
class Case {
public:
    Case(const std::string &name, std::function<void(benchmark::State &)> function)
        : m_case(benchmark::RegisterBenchmark(name.c_str(), std::move(function)))
    {
        if (Quick()) m_case->Iterations(QuickIterations);
    }

    Case &Iterations(benchmark::IterationCount count)
    {
        if (!Quick()) m_case->Iterations(count);
        return *this;
    }
    Case &MinTime(double seconds)
    {
        if (!Quick()) m_case->MinTime(seconds);
        return *this;
    }
    Case &Unit(benchmark::TimeUnit unit)
    {
        m_case->Unit(unit);
        return *this;
    }
    Case &Arg(int64_t value)
    {
        m_case->Arg(value);
        return *this;
    }
    Case &UseManualTime()
    {
        m_case->UseManualTime();
        return *this;
    }

private:
    benchmark::internal::Benchmark *m_case;
};

inline Case Register(const std::string &name, std::function<void(benchmark::State &)> function)
{
    return Case(name, std::move(function));
}

#define V2K_BENCH_JOIN2(a, b) a##b
#define V2K_BENCH_JOIN(a, b) V2K_BENCH_JOIN2(a, b)
#define V2K_BENCHMARK(function)                                                                              \
    [[maybe_unused]] static const ::bench::Case V2K_BENCH_JOIN(v2kBenchCase, __LINE__) =                     \
        ::bench::Case(#function, function)
#define V2K_BENCHMARK_CAPTURE(function, label, ...)                                                          \
    [[maybe_unused]] static const ::bench::Case V2K_BENCH_JOIN(v2kBenchCase, __LINE__) =                     \
        ::bench::Case(#function "/" #label, [](benchmark::State &state) { function(state, __VA_ARGS__); })

// The selectivity of every index as a working company has it: indexes created on empty tables
// keep an empty selectivity until recomputed, and a benchmark would otherwise measure plans no
// company runs. Call it once the tables are filled, before either side runs.
inline void RecomputeStatistics(db::Database &database)
{
    app::RecomputeIndexStatistics(database);
}

// A baseline's reads run as a driver loop runs them: in one read-only transaction of the
// connection (`db::Transaction reads(database, db::Database::Access::ReadOnly)`), not in a
// transaction of their own per statement, which on a company with forced writes costs a
// synchronous disk write each that the program's datasets do not pay.

// Binds `values` by position and runs the prepared statement.
inline void Exec(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec()) throw db::ServerError(query.lastError());
}

// CPU time of the process, in milliseconds. The embedded server runs in the process, so its CPU
// time is the process's.
inline double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// CPU time of the calling thread, in milliseconds: what a step costs the thread it runs on,
// whatever the machine's other work.
inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A figure of the process's memory from /proc/self/status ("VmHWM:", "VmRSS:"), in kB.
inline long StatusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}

inline void ExecAll(db::Database &database, std::initializer_list<const char *> statements)
{
    for (const char *sql : statements)
        database.ExecSQL(QString::fromUtf8(sql));
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Wall and CPU time of one run, in milliseconds. The embedded server runs in the process, so
// its CPU time is the process's.
struct Costo {
    double wall = 0;
    double cpu = 0;
};

template <class Run> Costo Misura(Run run)
{
    QElapsedTimer wall;
    const double cpu = CpuMs();
    wall.start();
    run();
    return {double(wall.nsecsElapsed()) / 1e6, CpuMs() - cpu};
}

// A figure TimePairs reports without holding it to a goal.
constexpr double NoGoal = 0;

// Runs `subject` and `floor` (each returns its Costo) once an iteration, the first of the two
// alternating, so that a load that comes and goes weighs on both alike and each pair is one
// comparison; reports the medians of both times and of both ratios against their goals, with
// the machine's load.
template <class Subject, class Floor>
void TimePairs(benchmark::State &state, const std::string &name, Subject subject, Floor floor,
               double wallGoal, double cpuGoal = NoGoal)
{
    std::vector<double> wallRatios, cpuRatios, subjectWall, subjectCpu, floorWall, floorCpu;
    for (auto _ : state) {
        const bool subjectFirst = wallRatios.size() % 2 == 0;
        Costo s, f;
        if (subjectFirst) s = subject();
        f = floor();
        if (!subjectFirst) s = subject();
        subjectWall.push_back(s.wall);
        subjectCpu.push_back(s.cpu);
        floorWall.push_back(f.wall);
        floorCpu.push_back(f.cpu);
        wallRatios.push_back(f.wall > 0 ? s.wall / f.wall : 0);
        cpuRatios.push_back(f.cpu > 0 ? s.cpu / f.cpu : 0);
        state.SetIterationTime(s.wall / 1000.0);
    }
    const double wallRatio = Median(wallRatios);
    const double cpuRatio = Median(cpuRatios);
    state.counters["wall_ms"] = Median(subjectWall);
    state.counters["cpu_ms"] = Median(subjectCpu);
    state.counters["floor_wall_ms"] = Median(floorWall);
    state.counters["floor_cpu_ms"] = Median(floorCpu);
    state.counters["wall_ratio"] = wallRatio;
    state.counters["cpu_ratio"] = cpuRatio;
    const auto verdict = [](double ratio, double goal) {
        char text[48];
        if (goal > 0)
            std::snprintf(text, sizeof text, "(goal: at most %.1f) %s", goal,
                          ratio <= goal ? "met" : "NOT MET");
        else
            std::snprintf(text, sizeof text, "(no goal)");
        return std::string(text);
    };
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readLine().trimmed() : QByteArray();
    std::printf("%s: wall %.2fx its floor %s, CPU %.2fx %s; median of %zu interleaved pairs, load %s\n",
                name.c_str(), wallRatio, verdict(wallRatio, wallGoal).c_str(), cpuRatio,
                verdict(cpuRatio, cpuGoal).c_str(), wallRatios.size(), load.constData());
    std::fflush(stdout);
}

// One fixture a program, built on first use so that a filtered-out benchmark costs nothing.
template <class Fixture> Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Connects to the working company. Each benchmark fills the rows it measures itself, so the
// company starts empty: made here, it does not get the starting set (currency, VAT rates,
// accounts, causali, models...) that the program gives a company it creates.
inline void Connect(TDati &dati)
{
    {
        db::Database company(QStringLiteral("BenchEmptyCompany"));
        company.SetAlias(db::AliasRegistry::Load().Find(TDati::CompanyAliases{}.varnetica));
        if (!db::DatabaseExists(company.GetAlias())) db::EnsureDatabase(company, CompanySchemaScripts());
    }
    dati.Connect(TDati::CompanyAliases{});
}

// The company as the program opens it: the working company, its settings and, unless a
// benchmark goes without, the user's preferences.
inline void OpenCompany(TDati &dati, bool preferences = true)
{
    Dati = &dati;
    Connect(dati);
    dati.OpenPuntatori();
    if (preferences) dati.OpenPreferiti();
}

// The settings the printed reports show: the currency and the company line.
inline void SetReportHeading(TDati &dati)
{
    dati.Puntatori->Edit();
    dati.Puntatori->FieldByName(QStringLiteral("Divisa")).SetAsString(QStringLiteral("EUR"));
    dati.Puntatori->FieldByName(QStringLiteral("USER_LOGO")).SetAsString(QStringLiteral("Ditta di prova"));
    dati.Puntatori->Post();
}

enum class App { Console, Gui };

// The program's main: the company lives in a data folder of its own, removed at the end; a GUI
// application (forms, reports, the hourglass) runs without a display unless one is chosen.
// `registerBenchmarks` registers what BENCHMARK() cannot, once the application exists.
inline int Main(int &argc, char **argv, App kind, const std::function<void()> &registerBenchmarks = {})
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    std::unique_ptr<QCoreApplication> app;
    if (kind == App::Gui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    if (registerBenchmarks) registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The console reporter that also prints a measured case's time against its baseline's.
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

} // namespace bench
