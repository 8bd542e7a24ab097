// Start-up to the main window shown: data module, welcome window, connections, settings,
// profile, login, the shared datasets and the menus, on an empty company and on one with many
// articles, stock movements and documents. The shared datasets over large tables fetch their rows
// lazily, so the large company should start about as fast as the empty one (at most 1.3 times).
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "shell/Startup.h"
#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/ui/Modal.h"
#include "shell/Main.h"
#include "shell/Present.h"
#include "support/Bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using bench::Quick;

struct Sizes {
    int articles, movements, documents;
};

Sizes LargeSizes()
{
    return Quick() ? Sizes{500, 2000, 200} : Sizes{100000, 500000, 50000};
}

QTemporaryDir &Home()
{
    static QTemporaryDir home;
    return home;
}

// Each company lives in a data folder of its own; the program finds it through XDG_DATA_HOME.
void UseDataFolder(const QString &name)
{
    const QString path = QDir(Home().path()).filePath(name);
    QDir().mkpath(path);
    qputenv("XDG_DATA_HOME", QFile::encodeName(path));
}

// One start as the program runs it, with the welcome window's first tick run at once.
int StartOnce(shell::Program &program)
{
    ui::ModalDriver driver;
    driver.Expect<TPresent>([](TPresent &present) { present.Timer1Timer(); });
    const int status = shell::StartProgram(program);
    if (status == shell::ExitOk) {
        program.main->show();
        QCoreApplication::processEvents();
    }
    return status;
}

void Fill(db::Database &main, const QString &block, int rows)
{
    main.StartTransaction();
    main.ExecSQL(block.arg(rows));
    main.Commit();
}

// The first start creates the company; the large one is then filled with EXECUTE BLOCK.
void PrepareCompany(const QString &name, bool large)
{
    UseDataFolder(name);
    shell::Program program;
    if (StartOnce(program) != shell::ExitOk) {
        std::fprintf(stderr, "start-up failed while preparing %s\n", qPrintable(name));
        std::exit(1);
    }
    if (!large) return;
    const Sizes sizes = LargeSizes();
    db::Database &main = *Dati->Database2;
    Fill(main,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'ART' || :I, "
                        "'Articolo di prova ' || :I, MOD(:I, 40)); I = I + 1; END END"),
         sizes.articles);
    Fill(main,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, "
                        "SOGGETTO, CODICE) VALUES (:I, :I, 'FT', 'Fattura', :I, DATEADD(MOD(:I, 3000) DAY TO "
                        "TIMESTAMP '2015-01-01'), 'Clienti', MOD(:I, 500) + 1); I = I + 1; END END"),
         sizes.documents);
    Fill(main,
         // Only the rows matter here: the stock triggers are skipped, as the year-end closing does.
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE X INTEGER; BEGIN "
                        "X = RDB$SET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS', '1'); "
                        "WHILE (I <= %1) DO BEGIN INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, "
                        "CODICEARTICOLO, CODICEPRODOTTO, MAGAZZINO, "
                        "CONFEZIONE, UNITARIOIE, UNITARIOIC) VALUES (:I, MOD(:I, %2) + 1, MOD(:I, %3) + 1, "
                        "MOD(:I, %3) + 1, 1, 1, 10, 12.2); I = I + 1; END END")
             .arg(QStringLiteral("%1"), QString::number(sizes.documents), QString::number(sizes.articles)),
         sizes.movements);
    bench::RecomputeStatistics(main);
}

// Median start of each company: the machine's other work makes single starts noisy.
std::map<std::string, double> g_medianMs;

void StartUp(benchmark::State &state, const char *company)
{
    UseDataFolder(QLatin1String(company));
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        shell::Program program;
        const int status = StartOnce(program);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (status != shell::ExitOk) {
            state.SkipWithError("start-up failed");
            break;
        }
        state.PauseTiming();
        program.Close();
        state.ResumeTiming();
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        g_medianMs[company] = times[times.size() / 2];
    }
}

} // namespace

V2K_BENCHMARK_CAPTURE(StartUp, empty_company, "empty").Unit(benchmark::kMillisecond).Iterations(9);
V2K_BENCHMARK_CAPTURE(StartUp, large_company, "large").Unit(benchmark::kMillisecond).Iterations(9);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    PrepareCompany(QStringLiteral("empty"), false);
    PrepareCompany(QStringLiteral("large"), true);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_medianMs.count("empty") && g_medianMs.count("large") && g_medianMs["empty"] > 0) {
        std::printf(
            "start-up, median: empty company %.1f ms, large company %.1f ms, ratio %.2f (goal: at most "
            "1.30)\n",
            g_medianMs["empty"], g_medianMs["large"], g_medianMs["large"] / g_medianMs["empty"]);
    }
    return 0;
}
