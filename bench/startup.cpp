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
    // Forty departments (the new company's own included), each article in one of them.
    Fill(main,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "IF (NOT EXISTS (SELECT 1 FROM REPARTI WHERE COD_REP = :I)) THEN INSERT INTO REPARTI "
                        "(COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (:I, 'R' || "
                        ":I, 'Reparto ' || :I, (SELECT MIN(COD_IVA) FROM IVA));"
                        "I = I + 1; END END"),
         40);
    Fill(main,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'ART' || :I, "
                        "'Articolo di prova ' || :I, MOD(:I, 40) + 1); I = I + 1; END END"),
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
                        "CODICEARTICOLO, CODICEPRODOTTO, MAGAZZINO, ID_MAG, "
                        "CONFEZIONE, UNITARIOIE, UNITARIOIC) VALUES (:I, MOD(:I, %2) + 1, MOD(:I, %3) + 1, "
                        "MOD(:I, %3) + 1, 1, 'VEN', 1, 10, 12.2); I = I + 1; END END")
             .arg(QStringLiteral("%1"), QString::number(sizes.documents), QString::number(sizes.articles)),
         sizes.movements);
    bench::RecomputeStatistics(main);
}

// One start of a company's program to its main window shown, in milliseconds (negative when it
// failed); closing it is left out.
double StartMs(const char *company)
{
    UseDataFolder(QLatin1String(company));
    QElapsedTimer timer;
    timer.start();
    shell::Program program;
    const int status = StartOnce(program);
    const double ms = timer.nsecsElapsed() / 1e6;
    program.Close();
    return status == shell::ExitOk ? ms : -1;
}

// Median starts of both companies, run in turn (the first of the two alternating), so that the
// machine's other work, which makes single starts noisy, weighs on both alike.
double g_emptyMs = 0, g_largeMs = 0;

void StartUp(benchmark::State &state)
{
    std::vector<double> empty, large;
    for (auto _ : state) {
        const bool emptyFirst = empty.size() % 2 == 0;
        double e = 0, l = 0;
        if (emptyFirst) e = StartMs("empty");
        l = StartMs("large");
        if (!emptyFirst) e = StartMs("empty");
        if (e < 0 || l < 0) {
            state.SkipWithError("start-up failed");
            break;
        }
        empty.push_back(e);
        large.push_back(l);
        state.SetIterationTime(l / 1000.0);
    }
    g_emptyMs = bench::Median(empty);
    g_largeMs = bench::Median(large);
    state.counters["empty_ms"] = g_emptyMs;
    state.counters["large_ms"] = g_largeMs;
}

} // namespace

V2K_BENCHMARK(StartUp).Unit(benchmark::kMillisecond).UseManualTime().Iterations(9);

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
    if (g_emptyMs > 0 && g_largeMs > 0) {
        std::printf("start-up, median of interleaved runs: empty company %.1f ms, large company %.1f ms, "
                    "ratio %.2f (goal: at most 1.30)\n",
                    g_emptyMs, g_largeMs, g_largeMs / g_emptyMs);
    }
    return 0;
}
