// Workstations taking the same counter on a Firebird server: eight processes taking at once
// against one process alone, in takes per second of all the processes together, printing the
// ratio (goal: at least 1.0, the eight together as fast as the one).
// It needs the test server (V2K_FB_SERVER, V2K_FB_SERVER_USER, V2K_FB_SERVER_PASSWORD, as the
// tests of several workstations) and skips without it. V2K_BENCH_QUICK=1 shrinks the takes so
// that CI only exercises the code.
//
// Each worker is this program run again: it connects, says "ready", waits for a line on its
// input, takes its counters and says "done", so that starting processes and connecting stay
// out of the time.

#include "app/Dati.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace {

const char *const WorkerDatabase = "V2K_COUNTER_BENCH_DATABASE";
const char *const WorkerTakes = "V2K_COUNTER_BENCH_TAKES";
constexpr int ManyProcesses = 8;

using bench::Quick;

int TakesPerProcess()
{
    return Quick() ? 10 : 2000;
}

db::Alias ServerAlias(const QString &path)
{
    db::Alias alias;
    alias.name = QStringLiteral("System");
    alias.database = qEnvironmentVariable("V2K_FB_SERVER") + QLatin1Char(':') + path;
    alias.user = qEnvironmentVariable("V2K_FB_SERVER_USER", QStringLiteral("SYSDBA"));
    alias.password = qEnvironmentVariable("V2K_FB_SERVER_PASSWORD");
    return alias;
}

// A worker: one workstation taking the counter on its System connection.
int RunWorker()
{
    TDati dati;
    dati.Database1->SetAlias(ServerAlias(qEnvironmentVariable(WorkerDatabase)));
    dati.Database1->Open();
    const int takes = qEnvironmentVariableIntValue(WorkerTakes);
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    try {
        for (int i = 0; i < takes; ++i)
            dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
    } catch (const std::exception &error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    std::cout << "done" << std::endl;
    return 0;
}

// The company database on the server, made in a folder of its own (the server runs on this
// machine) with the settings row the counters live in.
struct ServerCompany {
    QTemporaryDir folder;
    QString path = QDir(folder.path()).filePath(QStringLiteral("counters.fdb"));

    ServerCompany()
    {
        db::Alias embedded;
        embedded.name = QStringLiteral("System");
        embedded.database = path;
        embedded.user = QStringLiteral("SYSDBA");
        {
            db::Database database(embedded.name);
            database.SetAlias(embedded);
            db::EnsureDatabase(database, CompanySchemaScripts());
            database.ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (SERIEPRIMA) VALUES (0)"));
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

struct Round {
    double seconds;
    int transactions; // started on the server while the workers took their counters
};

int NextTransaction(db::Database &monitor)
{
    return monitor.SelectValue(QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")).toInt();
}

// How long `processes` workers take to take their counters together, and how many transactions
// they start for it; throws on a failed worker.
Round TimeWorkers(const QString &database, int processes)
{
    db::Database monitor(QStringLiteral("Monitor"));
    monitor.SetAlias(ServerAlias(database));
    monitor.Open();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 0; p < processes; ++p) {
        auto worker = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(WorkerDatabase), database);
        env.insert(QLatin1String(WorkerTakes), QString::number(TakesPerProcess()));
        worker->setProcessEnvironment(env);
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker->start(QCoreApplication::applicationFilePath(), {});
        workers.push_back(std::move(worker));
    }
    auto expect = [](QProcess &worker, const char *word) {
        while (!worker.canReadLine())
            if (!worker.waitForReadyRead(120000)) throw std::runtime_error("a worker stopped");
        if (worker.readLine().trimmed() != word) throw std::runtime_error("a worker failed");
    };
    for (auto &worker : workers)
        expect(*worker, "ready");
    const int firstTransaction = NextTransaction(monitor);
    QElapsedTimer timer;
    timer.start();
    for (auto &worker : workers)
        worker->write("go\n");
    for (auto &worker : workers)
        expect(*worker, "done");
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int transactions = NextTransaction(monitor) - firstTransaction;
    for (auto &worker : workers)
        worker->waitForFinished();
    return {seconds, transactions};
}

ServerCompany &Company()
{
    static ServerCompany company;
    return company;
}

// Takes per second of all the processes of a case, for the ratio printed at the end.
std::map<int, double> ratePerProcesses;

void TakeCounters(benchmark::State &state)
{
    const int processes = int(state.range(0));
    double seconds = 0;
    int transactions = 0;
    for (auto _ : state) {
        try {
            const Round round = TimeWorkers(Company().path, processes);
            state.SetIterationTime(round.seconds);
            seconds += round.seconds;
            transactions += round.transactions;
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            return;
        }
    }
    const double takes = double(state.iterations()) * processes * TakesPerProcess();
    state.counters["takes_per_second"] = takes / seconds;
    // One per take when no take fails and tries again.
    state.counters["transactions_per_take"] = transactions / takes;
    ratePerProcesses[processes] = takes / seconds;
}

} // namespace

V2K_BENCHMARK(TakeCounters)
    .Arg(1)
    .Arg(ManyProcesses)
    .UseManualTime()
    .Iterations(1)
    .Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(WorkerDatabase)) return RunWorker();
    if (qEnvironmentVariableIsEmpty("V2K_FB_SERVER")) {
        std::puts("skipped: no test server (V2K_FB_SERVER)");
        return 0;
    }
    // The embedded database is made in a data folder of its own, removed at the end.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ratePerProcesses.count(1) && ratePerProcesses.count(ManyProcesses))
        std::printf("%d processes against 1, total takes per second: %.2fx (goal >= 1.0)\n", ManyProcesses,
                    ratePerProcesses[ManyProcesses] / ratePerProcesses[1]);
    return 0;
}
