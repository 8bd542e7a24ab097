// Opening "Registrazione Documenti" to a ready form: the working copies made, the model applied,
// the form shown. Against an empty company, a company with many articles and customers (the
// subject and article lists fetch lazily: at most 1.3 times the empty one), and on the empty
// company with 200 kept lists in the workstation's local store against none (at most 1.1 times).
// The kept lists are made and dropped between openings, so that the two run in interleaved pairs
// and a load that comes and goes on a shared machine weighs on both alike.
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
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
        // Forty departments (the new company's own included), each article in one of them.
        Fill(main, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 40) DO BEGIN "
                                  "IF (NOT EXISTS (SELECT 1 FROM REPARTI WHERE COD_REP = :I)) THEN INSERT "
                                  "INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (:I, 'R' || "
                                  ":I, 'Reparto ' || :I, (SELECT MIN(COD_IVA) FROM IVA));"
                                  "I = I + 1; END END"));
        Fill(main,
             QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'ART' || "
                            ":I, 'Articolo di prova ' || :I, MOD(:I, 40) + 1); I = I + 1; END END")
                 .arg(articles));
        Fill(main, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (:I, 'Cliente ' || :I); "
                                  "I = I + 1; END END")
                       .arg(customers));
        bench::RecomputeStatistics(main);
    }
    program->Close();
}

// Medians of one opening, wall and CPU time.
std::map<std::string, bench::Costo> g_median;

// The program started on the company, on the invoice model and with nothing left pending.
std::unique_ptr<shell::Program> Ready(const char *company)
{
    std::unique_ptr<shell::Program> program = Start(QLatin1String(company));
    // Every new document starts on the invoice model.
    Dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Mod_Pref = 'FAT'"));
    Dati->Preferiti->Refresh();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10000);
    return program;
}

// One opening of the form to ready, then closed outside the clock.
bench::Costo Opening(shell::Program &program)
{
    TFDocumenti *form = nullptr;
    const bench::Costo costo = bench::Misura([&] {
        form = new TFDocumenti(program.main.get());
        form->show();
        QCoreApplication::processEvents();
    });
    form->close();
    QCoreApplication::processEvents();
    return costo;
}

void OpenForm(benchmark::State &state, const char *company)
{
    // A message during the run is a failure of the case, never a window waiting for a user.
    ui::DialogScript dialogs;
    std::unique_ptr<shell::Program> program = Ready(company);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const bench::Costo costo = Opening(*program);
        wall.push_back(costo.wall);
        cpu.push_back(costo.cpu);
        state.SetIterationTime(costo.wall / 1000.0);
    }
    program->Close();
    if (!dialogs.Shown().empty()) {
        state.SkipWithError(dialogs.Texts().join(QLatin1Char('\n')).toStdString().c_str());
        return;
    }
    g_median[company] = {bench::Median(wall), bench::Median(cpu)};
}

// Kept lists as closed document forms leave them: a lines and a details table each.
void KeepLists(db::Database &local, bool keep)
{
    local.StartTransaction();
    for (int n = 1000; n < 1200; ++n) {
        for (const char *table : {"Mov", "Det"}) {
            const QString name = QLatin1String(table) + QString::number(n);
            local.ExecSQL(
                keep
                    ? QStringLiteral("CREATE TABLE %1 AS SELECT * FROM Doc%2").arg(name, QLatin1String(table))
                    : QStringLiteral("DROP TABLE %1").arg(name));
        }
    }
    local.Commit();
}

void OpenFormWithKeptLists(benchmark::State &state)
{
    ui::DialogScript dialogs;
    std::unique_ptr<shell::Program> program = Ready("empty");
    db::Database &local = *Dati->Database3;
    const auto kept = [&] {
        KeepLists(local, true);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10000);
        const bench::Costo costo = Opening(*program);
        KeepLists(local, false);
        return costo;
    };
    bench::TimePairs(
        state, "Document form with 200 kept lists against none", kept, [&] { return Opening(*program); },
        1.1);
    program->Close();
    if (!dialogs.Shown().empty())
        state.SkipWithError(dialogs.Texts().join(QLatin1Char('\n')).toStdString().c_str());
}

} // namespace

V2K_BENCHMARK_CAPTURE(OpenForm, empty_company, "empty")
    .Unit(benchmark::kMillisecond)
    .UseManualTime()
    .Iterations(9);
V2K_BENCHMARK_CAPTURE(OpenForm, large_company, "large")
    .Unit(benchmark::kMillisecond)
    .UseManualTime()
    .Iterations(9);
V2K_BENCHMARK(OpenFormWithKeptLists).Unit(benchmark::kMillisecond).UseManualTime().Iterations(9);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    for (const char *company : {"empty", "large"})
        PrepareCompany(QLatin1String(company));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bench::Costo empty = g_median["empty"], large = g_median["large"];
    if (empty.wall > 0 && empty.cpu > 0)
        std::printf("document form, median wall (CPU): empty %.1f ms (%.1f), large company %.1f ms (%.1f), "
                    "ratio %.2f (%.2f), goal at most 1.30\n",
                    empty.wall, empty.cpu, large.wall, large.cpu, large.wall / empty.wall,
                    large.cpu / empty.cpu);
    return 0;
}
