// The journal report (30) over a year of 100,000 journal lines (50,000 registrations of two
// lines), prepared and exported to PDF, against the same query with its joins plus a plain
// QPainter loop on QPdfWriter that draws the same texts (page header, captions, a line per
// registration and one per journal line, page footer). Both run in pairs, the first side
// alternating; the medians, their ratio and its goal (1.5) are reported.
// Besides: the peak memory of the process once the report has run (VmHWM, goal: within 200 MB
// at 100,000 lines), the report's own rise above what the process held before it, and how the
// report's CPU time grows with the rows: the year against a period holding a tenth of its lines,
// scaled to exactly ten times the rows (linear: about 10; the fixed costs make it a little less).
// V2K_BENCH_QUICK=1 shrinks the year so that CI only exercises the code.

#include "app/Dati.h"
#include "bookkeeping/RepGio.h"
#include "bookkeeping/RepScadComune.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "support/Pairs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr double Goal = 1.5;

using bench::Quick;
using bench::StatusKb;
// The embedded server runs in the process: its CPU time counts with the report's. The machine
// may be shared, so growth is judged on CPU time rather than on the clock.
using bench::CpuMs;

// V2K_BENCH_REGISTRATIONS sets another size, for profiling.
int Registrations()
{
    if (const int count = qEnvironmentVariableIntValue("V2K_BENCH_REGISTRATIONS"); count > 0) return count;
    return Quick() ? 100 : 50000;
}
// V2K_BENCH_PAIRS sets another number of pairs, for profiling.
int PairCount()
{
    if (const int pairs = qEnvironmentVariableIntValue("V2K_BENCH_PAIRS"); pairs > 0) return pairs;
    return Quick() ? 1 : 3;
}

const QDate Inizio(2026, 1, 1), Fine(2026, 12, 31);

struct Fixture : bench::ReportCompany {
    Fixture()
    {
        db::Database &main = *dati.Database2;
        bench::ExecAll(
            main,
            {"INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, 'Crediti v/clienti', 'Clienti', "
             "'Patrimoniale')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (3, 'Ricavi', 'Sottoconti', "
             "'Economico')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (301, 3, 'Merci c/vendite')",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (:I, 'Cliente di prova ' || :I); "
             "I = I + 1; END END"});
        // A customer's invoice a registration, spread over the year: the customer's line with
        // its document, and the revenue line.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
                "D = DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'); "
                "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, DIVISA, TIPOREG) VALUES (:I, :I, :D, "
                "'EUR', "
                "'Documento'); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                "DESCRIZIONE) "
                "VALUES (2 * :I, :I, 1, MOD(:I, 500) + 1, 'D', 100 + MOD(:I, 900), 'Fattura nr. ' || :I); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                "DESCRIZIONE) "
                "VALUES (2 * :I + 1, :I, 3, 301, 'A', 100 + MOD(:I, 900), 'Fattura nr. ' || :I); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, DATADOC, IMPONIBILE, IMPOSTA, "
                "ESENTI) VALUES (2 * :I, :I, 'Fattura', :I, :D, 100, 0, 0); "
                "I = I + 1; END END")
                .arg(Registrations()));
        bench::RecomputeStatistics(*dati.Database2);
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// Sets the process's peak (VmHWM) back to what it holds now, so that the next peak is the
// report's own; false where the kernel does not allow it.
bool ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// One run of the report over the period: its rows, pages and the CPU milliseconds of each phase
// (reading the rows, i.e. the form's constructor; preparing the pages; exporting them).
struct Run {
    int rows = 0, pages = 0;
    double wallMs = 0, readCpu = 0, prepareCpu = 0, exportCpu = 0;
    long peakKb[3] = {}; // the process's peak once the rows are read, the pages prepared, exported
    double Cpu() const { return readCpu + prepareCpu + exportCpu; }
};

Run RunReport(const QDate &inizio, const QDate &fine)
{
    Run run;
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = CpuMs();
    QObject owner;
    auto *form = new bookkeeping::TRepGio(&owner, inizio, fine);
    form->TestaPagina->SetText(QStringLiteral("Intestazione"));
    form->PiediPagina->SetText(QStringLiteral("Piede"));
    run.rows = form->Righe->RowCount();
    const double cpu1 = CpuMs();
    run.peakKb[0] = StatusKb("VmHWM:");
    const rep::PreparedReport prepared = rep::Prepare(form->QuickRep1);
    const double cpu2 = CpuMs();
    run.peakKb[1] = StatusKb("VmHWM:");
    rep::ExportPdf(prepared, Shared().dir.filePath(QStringLiteral("giornale.pdf")));
    const double cpu3 = CpuMs();
    run.peakKb[2] = StatusKb("VmHWM:");
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    run.pages = prepared.PageCount();
    run.readCpu = cpu1 - cpu0;
    run.prepareCpu = cpu2 - cpu1;
    run.exportCpu = cpu3 - cpu2;
    return run;
}

std::vector<Run> g_runs;

double ReportMs()
{
    g_runs.push_back(RunReport(Inizio, Fine));
    return g_runs.back().wallMs;
}

// The period of the year's first 37 days holds about a tenth of its lines.
constexpr int TenthDays = 37;

// Growth of CPU time with the rows, scaled to exactly ten times the rows: `full` over `tenth`.
double Growth(double full, double tenth, const Run &f, const Run &t)
{
    if (tenth <= 0 || f.rows <= 0 || t.rows <= 0) return 0;
    return full / tenth * 10.0 * t.rows / f.rows;
}

// The journal drawn by hand: the same rows, joins and texts.
double RawMs()
{
    QElapsedTimer timer;
    timer.start();
    // Its reads in one read-only transaction, as a driver loop runs them.
    db::Transaction reads(*Shared().dati.Database2, db::Database::Access::ReadOnly);
    QSqlQuery rows = Shared().dati.Database2->Run(
        QStringLiteral(
            "SELECT r.DATAREG, r.DIVISA, r.GENERALE, r.TIPOREG, p.IMPORTO, p.DESCRIZIONE, p.COD_MAS, "
            "p.COD_SUB, p.SEGNO, p.SERIEPRIMA, f.DATADOC, ") +
            bookkeeping::rapporti::ColonneNomi() +
            QStringLiteral(" FROM REGISTRO r JOIN PRIMANOTA p ON p.PROTOCOLLO = r.PROTOCOLLO ") +
            bookkeeping::rapporti::JoinNomi(QStringLiteral("p")) +
            QStringLiteral("LEFT JOIN FATTURE f ON f.SERIEPRIMA = p.SERIEPRIMA WHERE r.DATAREG >= ? AND "
                           "r.DATAREG <= ? ORDER BY r.DATAREG, r.GENERALE, p.SERIEPRIMA"),
        {QDateTime(Inizio, QTime(0, 0)), QDateTime(Fine, QTime(0, 0))});
    bench::PlainPdf pdf(Shared().dir.filePath(QStringLiteral("plain.pdf")), QPageLayout::Landscape, 4.5);
    // The report's fonts: 9 points for lines and captions (bold captions and registrations), 8 for
    // the page texts, the company line and the title larger and bold.
    const QFont line = bench::PlainPdf::Font(9, false), bold = bench::PlainPdf::Font(9, true),
                small = bench::PlainPdf::Font(8, false), company = bench::PlainPdf::Font(14, true),
                title = bench::PlainPdf::Font(12, true);
    const QString mask = QStringLiteral("###,###,##0.00");
    const QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    int page = 0;
    double y = 1000;
    QVariant generale;
    auto newPage = [&] {
        if (page > 0) {
            pdf.Use(small);
            pdf.Text(0, 182, 180, QStringLiteral("Piede"));
            pdf.Text(197, 182, 40, QStringLiteral("Data Stampa ") + date);
            pdf.Text(239, 182, 38, QStringLiteral("Pagina %1").arg(page), true);
            pdf.writer.newPage();
        }
        ++page;
        pdf.Use(small);
        pdf.Text(0, 0, 277, QStringLiteral("Intestazione"));
        pdf.Use(company);
        pdf.Text(0, 5, 277, QStringLiteral("Ditta di prova"));
        pdf.Use(title);
        pdf.Text(0, 14, 277, QStringLiteral("Giornale di Primanota"));
        pdf.Use(line);
        pdf.Text(0, 22, 277, QStringLiteral("Dal 01/01/2026 Al 31/12/2026 - Divisa EUR"));
        const char *titles[7] = {"Data", "Tipo", "Prot.", "Divisa", "AD", "Descrizione", "Importo"};
        const double columns[7] = {0, 22, 48, 64, 78, 86, 247};
        pdf.Use(bold);
        for (int c = 0; c < 7; ++c)
            pdf.Text(columns[c], 31.5, 20, QString::fromLatin1(titles[c]), c == 2 || c == 6);
        y = 37;
    };
    while (rows.next()) {
        if (rows.value(2) != generale) {
            if (y + 10 > 178) newPage();
            generale = rows.value(2);
            pdf.Use(bold);
            pdf.Text(0, y + 1, 20, rows.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")));
            pdf.Text(22, y + 1, 24, rows.value(3).toString());
            pdf.Text(48, y + 1, 14, rows.value(2).toString(), true);
            pdf.Text(64, y + 1, 12, rows.value(1).toString());
            y += 6.5;
        } else if (y + 5 > 178) {
            newPage();
        }
        QString partita;
        const QString fonte = rows.value(11).toString();
        if (fonte == QLatin1String("Clienti"))
            partita = rows.value(13).toString();
        else if (fonte == QLatin1String("Sottoconti"))
            partita = rows.value(16).toString();
        QString movimento = rows.value(5).toString();
        if (!rows.value(10).isNull()) {
            const QString data = rows.value(10).toDate().toString(QStringLiteral("dd/MM/yyyy"));
            if (movimento.right(10) != data) movimento += QStringLiteral(" del ") + data;
        }
        pdf.Use(line);
        pdf.Text(78, y, 6, rows.value(8).toString());
        pdf.Text(86, y, 46, rows.value(12).toString());
        pdf.Text(134, y, 50, partita);
        pdf.Text(186, y, 60, movimento);
        pdf.Text(247, y, 30, FormatFloat(mask, rows.value(4).toDouble()), true);
        y += 5;
    }
    newPage();
    pdf.painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

void Journal(benchmark::State &state)
{
    Shared();
    const long before = StatusKb("VmRSS:");
    const bool reset = ResetPeak();
    bench::RunPairs(state, "report_ms", Goal, &ReportMs, &RawMs);
    // The peak of the process once the first report has run (the first pair runs the report
    // first), the report's rise above what the company and the libraries held before it, and
    // where that rise comes from: the rows, the prepared pages, the export. The baseline runs
    // after it and may add a peak of its own (its server sort): process_peak_MB.
    state.counters["process_peak_MB"] = double(StatusKb("VmHWM:")) / 1024;
    const long *peak = g_runs.front().peakKb;
    state.counters["peak_MB"] = double(peak[2]) / 1024;
    if (reset) {
        state.counters["rise_MB"] = double(peak[2] - before) / 1024;
        state.counters["rows_MB"] = double(peak[0] - before) / 1024;
        state.counters["pages_MB"] = double(peak[1] - peak[0]) / 1024;
        state.counters["export_MB"] = double(peak[2] - peak[1]) / 1024;
    }

    std::vector<double> read, prepare, exported, cpu;
    for (const Run &run : g_runs) {
        read.push_back(run.readCpu);
        prepare.push_back(run.prepareCpu);
        exported.push_back(run.exportCpu);
        cpu.push_back(run.Cpu());
    }
    const Run &full = g_runs.back();
    state.counters["rows"] = full.rows;
    state.counters["pages"] = full.pages;
    state.counters["read_cpu_ms"] = bench::Median(read);
    state.counters["prepare_cpu_ms"] = bench::Median(prepare);
    state.counters["export_cpu_ms"] = bench::Median(exported);
    state.counters["report_cpu_ms"] = bench::Median(cpu);

    // The same report over a tenth of the lines, after the year so that it adds no peak of its own.
    std::vector<Run> tenths;
    for (int i = 0; i < PairCount(); ++i)
        tenths.push_back(RunReport(Inizio, Inizio.addDays(TenthDays - 1)));
    auto median = [&tenths](double (*of)(const Run &)) {
        std::vector<double> values;
        for (const Run &run : tenths)
            values.push_back(of(run));
        return bench::Median(values);
    };
    const Run &tenth = tenths.back();
    state.counters["tenth_rows"] = tenth.rows;
    state.counters["growth_10x"] =
        Growth(bench::Median(cpu), median([](const Run &r) { return r.Cpu(); }), full, tenth);
    state.counters["read_growth_10x"] =
        Growth(bench::Median(read), median([](const Run &r) { return r.readCpu; }), full, tenth);
    state.counters["prepare_growth_10x"] =
        Growth(bench::Median(prepare), median([](const Run &r) { return r.prepareCpu; }), full, tenth);
    state.counters["export_growth_10x"] =
        Growth(bench::Median(exported), median([](const Run &r) { return r.exportCpu; }), full, tenth);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Gui, [] {
        bench::Register("JournalReport", &Journal)
            .UseManualTime()
            .Iterations(PairCount())
            .Unit(benchmark::kMillisecond);
    });
}
