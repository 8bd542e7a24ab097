// Opening "Registrazione Documenti" to a ready form: the working copies made, the model applied,
// the form shown. Against an empty company, a company with many articles and customers (the
// subject and article lists fetch lazily: at most 1.3 times the empty one) and a workstation
// with many kept lists in its local store (at most 1.1 times).
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "shell/Main.h"
#include "shell/Present.h"
#include "shell/Startup.h"
#include "support/Bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::Quick;

QTemporaryDir &Home()
{
    static QTemporaryDir home;
    return home;
}

void UseDataFolder(const QString &name)
{
    const QString path = QDir(Home().path()).filePath(name);
    QDir().mkpath(path);
    qputenv("XDG_DATA_HOME", QFile::encodeName(path));
}

std::unique_ptr<shell::Program> Start(const QString &company)
{
    UseDataFolder(company);
    auto program = std::make_unique<shell::Program>();
    ui::ModalDriver driver;
    driver.Expect<TPresent>([](TPresent &present) { present.Timer1Timer(); });
    if (shell::StartProgram(*program) != shell::ExitOk) {
        std::fprintf(stderr, "start-up failed for %s\n", qPrintable(company));
        std::exit(1);
    }
    program->main->show();
    QCoreApplication::processEvents();
    return program;
}

void Fill(db::Database &main, const QString &block)
{
    main.StartTransaction();
    main.ExecSQL(block);
    main.Commit();
}

void PrepareCompany(const QString &name)
{
    std::unique_ptr<shell::Program> program = Start(name);
    db::Database &main = *Dati->Database2;
    Fill(main,
         QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, INTESTAZIONE, TOTALI, SCADENZE, "
                        "CODA, NUMERAZIONE, PUNTATORE, SERIE, COLONNACOLLI, COLONNASCONTO1) VALUES ('FAT', "
                        "'Fattura', 'Fattura', 'S', 'S', 'S', 'S', 'S', 'Fattura', 'A', 'S', 'S')"));
    if (name == QLatin1String("large")) {
        const int articles = Quick() ? 500 : 100000;
        const int customers = Quick() ? 250 : 50000;
        Fill(main,
             QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'ART' || "
                            ":I, 'Articolo di prova ' || :I, MOD(:I, 40)); I = I + 1; END END")
                 .arg(articles));
        Fill(main, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (:I, 'Cliente ' || :I); "
                                  "I = I + 1; END END")
                       .arg(customers));
        bench::RecomputeStatistics(main);
    } else if (name == QLatin1String("kept")) {
        // Kept lists as closed document forms leave them: a lines and a details table each.
        db::Database &local = *Dati->Database3;
        local.StartTransaction();
        for (int n = 1000; n < 1200; ++n) {
            local.ExecSQL(QStringLiteral("CREATE TABLE Mov%1 AS SELECT * FROM DocMov").arg(n));
            local.ExecSQL(QStringLiteral("CREATE TABLE Det%1 AS SELECT * FROM DocDet").arg(n));
        }
        local.Commit();
    }
    program->Close();
}

std::map<std::string, double> g_medianMs;

void OpenForm(benchmark::State &state, const char *company)
{
    // A message during the run is a failure of the case, never a window waiting for a user.
    ui::DialogScript dialogs;
    std::unique_ptr<shell::Program> program = Start(QLatin1String(company));
    // Every new document starts on the invoice model.
    Dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Mod_Pref = 'FAT'"));
    Dati->Preferiti->Refresh();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *form = new TFDocumenti(program->main.get());
        form->show();
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        form->close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    program->Close();
    if (!dialogs.Shown().empty()) {
        state.SkipWithError(dialogs.Texts().join(QLatin1Char('\n')).toStdString().c_str());
        return;
    }
    std::sort(times.begin(), times.end());
    g_medianMs[company] = times[times.size() / 2];
}

} // namespace

V2K_BENCHMARK_CAPTURE(OpenForm, empty_company, "empty").Unit(benchmark::kMillisecond).Iterations(9);
V2K_BENCHMARK_CAPTURE(OpenForm, large_company, "large").Unit(benchmark::kMillisecond).Iterations(9);
V2K_BENCHMARK_CAPTURE(OpenForm, kept_lists, "kept").Unit(benchmark::kMillisecond).Iterations(9);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    for (const char *company : {"empty", "large", "kept"})
        PrepareCompany(QLatin1String(company));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_medianMs["empty"] > 0)
        std::printf("document form, median: empty %.1f ms, large company %.1f ms (ratio %.2f, goal at most "
                    "1.30), 200 kept lists %.1f ms (ratio %.2f, goal at most 1.10)\n",
                    g_medianMs["empty"], g_medianMs["large"], g_medianMs["large"] / g_medianMs["empty"],
                    g_medianMs["kept"], g_medianMs["kept"] / g_medianMs["empty"]);
    return 0;
}
