// A line scanned into a document (keyboard wedge: the code searched, the one hit taken, the
// repeat check, the line priced and posted) on a document of 500 lines against the first line
// of an empty one: at most 2 times (the repeat check is one indexed query; no line is read again).
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "documents/Documenti.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Modal.h"
#include "shell/Main.h"
#include "shell/Present.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QCheckBox>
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

bool Quick()
{
    return qEnvironmentVariableIntValue("V2K_BENCH_QUICK") == 1;
}

int Lines()
{
    return Quick() ? 20 : 500;
}

QTemporaryDir &Home()
{
    static QTemporaryDir home;
    return home;
}

std::unique_ptr<shell::Program> Start()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(Home().path()).filePath(QStringLiteral("scan"))));
    auto program = std::make_unique<shell::Program>();
    ui::ModalDriver driver;
    driver.Expect<TPresent>([](TPresent &present) { present.Timer1Timer(); });
    if (shell::StartProgram(*program) != shell::ExitOk) {
        std::fprintf(stderr, "start-up failed\n");
        std::exit(1);
    }
    program->main->show();
    QCoreApplication::processEvents();
    return program;
}

void Fill(db::Database &main, const QString &sql)
{
    main.StartTransaction();
    main.ExecSQL(sql);
    main.Commit();
}

QString Code(int article)
{
    return QStringLiteral("ART%1").arg(article, 6, 10, QLatin1Char('0'));
}

void PrepareCompany()
{
    std::unique_ptr<shell::Program> program = Start();
    db::Database &main = *Dati->Database2;
    Fill(main,
         QStringLiteral("INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES "
                        "('VEN', 'Vendita', 'Scarico', 'Clienti', 'Vendita', 'N')"));
    Fill(main,
         QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, INTESTAZIONE, TOTALI, "
                        "CODA, COLONNACOLLI, EMULAZIONETASTIERA) VALUES ('FAT', 'Fattura', 'Fattura', 'VEN', "
                        "'S', 'S', 'S', 'S', 'S')"));
    Fill(main, QStringLiteral(
                   "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)"));
    Fill(main,
         QStringLiteral("INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Reparto', 1, "
                        "'N')"));
    Fill(main,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (:I, "
                        "'ART' || LPAD(:I, 6, '0'), 'Articolo di prova ' || :I, 1, 1); "
                        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC) VALUES "
                        "(:I, 1, '', 0, :I * 1.5, :I * 1.83); I = I + 1; END END")
             .arg(Lines() + 100));
    program->Close();
}

std::map<int, double> g_medianMs;

void ScanLine(benchmark::State &state)
{
    const int lines = state.range(0) == 0 ? 0 : Lines();
    std::unique_ptr<shell::Program> program = Start();
    Dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Mod_Pref = 'FAT'"));
    Dati->Preferiti->Refresh();
    auto *form = new TFDocumenti(program->main.get());
    form->show();
    QCoreApplication::processEvents();
    form->CheckRipetizione->setChecked(true);
    for (int i = 1; i <= lines; ++i) {
        form->Righe()->Append();
        form->LavorazioneArticolo(i, 0, true);
    }
    std::vector<double> times;
    int next = lines + 1;
    for (auto _ : state) {
        form->Righe()->Append();
        QElapsedTimer timer;
        timer.start();
        form->CercaArticolo(Code(next++));
        times.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (form->Righe()->State() != db::DataSetState::Browse) form->Righe()->Cancel();
        if (lines == 0) {
            // Every measure of the empty document starts from no line at all.
            Dati->Database3->ExecSQL(
                QStringLiteral("DELETE FROM \"%1\"").arg(form->Tabelle()->NomeCopia(documents::Copia::Mov)));
            form->Righe()->Refresh();
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    form->close();
    QCoreApplication::processEvents();
    program->Close();
    std::sort(times.begin(), times.end());
    g_medianMs[lines] = times[times.size() / 2];
}

} // namespace

BENCHMARK(ScanLine)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(ScanLine)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(25);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    PrepareCompany();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double empty = g_medianMs[0], full = g_medianMs[Lines()];
    if (empty > 0)
        std::printf(
            "scanned line, median: empty document %.2f ms, %d lines %.2f ms (ratio %.2f, goal at most "
            "2.00)\n",
            empty, Lines(), full, full / empty);
    return 0;
}
