// The report engine on a long list: 60 lines a page, six columns, group headers and totals.
// - preparing the pages (display list) of about 1,000 pages;
// - preparing and exporting them to PDF;
// - a plain QPainter loop on QPdfWriter that draws the same texts, the reference for the PDF
//   figure (goal: the engine at most 1.5 times the plain loop);
// - the peak memory (VmHWM) once the 1,000 pages are prepared (goal: under 300 MB); the rows
//   themselves, built before any run, take about 40 MB of it.
// V2K_BENCH_QUICK=1 shrinks the list to a couple of pages so that CI only exercises the code.

#include "platform/core/Mask.h"
#include "platform/report/DataSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Report.h"
#include "support/Bench.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rep;

namespace {

using bench::Quick;
using bench::StatusKb;

constexpr int LinesPerPage = 60;
constexpr int RowsPerGroup = 100;
constexpr double LineHeight = 4.3; // mm: 60 lines fill the body of an A4 page below
constexpr double Columns[6][2] = {{0, 20}, {22, 70}, {94, 30}, {126, 15}, {143, 20}, {165, 25}};
const char *const Masks[3] = {"#,##0", "###,##0.00", "###,###,##0.00"};

// V2K_BENCH_PAGES sets another size, for profiling.
int Pages()
{
    if (const int pages = qEnvironmentVariableIntValue("V2K_BENCH_PAGES"); pages > 0) return pages;
    return Quick() ? 2 : 1000;
}

// Every group of 100 rows takes two more lines (its header and its total).
int Rows()
{
    return Pages() * LinesPerPage * RowsPerGroup / (RowsPerGroup + 2);
}

struct Row {
    QString code, description, category;
    int quantity;
    double price;
    double Amount() const { return quantity * price; }
};

const std::vector<Row> &Data()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> r;
        for (int i = 0; i < Rows(); ++i)
            r.push_back({QStringLiteral("ART%1").arg(i, 6, 10, QChar('0')),
                         QStringLiteral("Articolo di prova numero %1").arg(i),
                         QStringLiteral("Categoria %1").arg(i / RowsPerGroup, 4, 10, QChar('0')), 1 + i % 17,
                         0.75 + (i % 1000) * 1.13});
        return r;
    }();
    return rows;
}

TableSource &Source()
{
    static TableSource source = [] {
        TableSource s;
        for (const Row &row : Data())
            s.AddRow({{"CODICE", row.code},
                      {"DESCRIZIONE", row.description},
                      {"CATEGORIA", row.category},
                      {"QTA", row.quantity},
                      {"PREZZO", row.price},
                      {"IMPORTO", row.Amount()}});
        return s;
    }();
    return source;
}

Font ListFont()
{
    Font font;
    font.size = 8;
    return font;
}

void BuildList(Report &report)
{
    report.SetTitle(QStringLiteral("Elenco movimenti"));
    report.Page().SetA4(Orientation::Portrait);
    report.Page().SetMargins(10, 10, 10, 10);
    Band &header = report.AddBand(BandKind::PageHeader, 8);
    header.Add<Label>("Titolo", 0, 0, 100, 6, "Elenco movimenti").SetFont(ListFont());
    header.Add<SystemData>("Pagina", 150, 0, 40, 6, SystemKind::PageOfPages, "Pagina ").SetFont(ListFont());
    Band &columns = report.AddBand(BandKind::ColumnHeader, 5);
    const char *titles[6] = {"Codice", "Descrizione", "Categoria", "Q.tà", "Prezzo", "Importo"};
    const char *fields[6] = {"CODICE", "DESCRIZIONE", "CATEGORIA", "QTA", "PREZZO", "IMPORTO"};
    Band &detail = report.SetDetail(&Source(), LineHeight);
    for (int c = 0; c < 6; ++c) {
        auto &title = columns.Add<Label>(fields[c], Columns[c][0], 0, Columns[c][1], 4, titles[c]);
        title.SetFont(ListFont());
        auto &field = detail.Add<DataField>(fields[c], Columns[c][0], 0, Columns[c][1], 4, fields[c]);
        field.SetFont(ListFont());
        if (c >= 3) {
            field.SetMask(Masks[c - 3]);
            field.SetAlignment(Align::Right);
            title.SetAlignment(Align::Right);
        }
    }
    Group &group = report.AddGroup("CATEGORIA", LineHeight);
    group.Header().Add<DataField>("Gruppo", 0, 0, 100, 4, "CATEGORIA").SetFont(ListFont());
    Band &footer = group.AddFooter(LineHeight);
    footer.Add<Label>("LTot", 94, 0, 40, 4, "Totale categoria").SetFont(ListFont());
    auto &total = footer.Add<Expression>("Tot", 165, 0, 25, 4, "SUM(IMPORTO)");
    total.SetFont(ListFont());
    total.SetMask(Masks[2]);
    total.SetAlignment(Align::Right);
    total.SetResetAfterPrint(true);
    report.AddBand(BandKind::PageFooter, 6)
        .Add<SystemData>("Data", 0, 1, 50, 4, SystemKind::Date, "Stampato il ")
        .SetFont(ListFont());
}

void PrepareList(benchmark::State &state)
{
    Report report;
    BuildList(report);
    int pages = 0;
    for (auto _ : state) {
        const PreparedReport prepared = Prepare(report);
        pages = prepared.PageCount();
        benchmark::DoNotOptimize(prepared.pages.data());
        state.counters["peak_MB"] = double(StatusKb("VmHWM:")) / 1024;
    }
    state.counters["pages"] = pages;
}

void PrepareAndExportPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    Report report;
    BuildList(report);
    for (auto _ : state) {
        const PreparedReport prepared = Prepare(report);
        ExportPdf(prepared, dir.filePath(QStringLiteral("list.pdf")));
        state.counters["pages"] = prepared.PageCount();
    }
    state.counters["peak_MB"] = double(StatusKb("VmHWM:")) / 1024;
}

// The same texts drawn straight on a PDF writer: positions computed by hand, numbers formatted
// with the same masks, group totals added up as the rows go.
void PlainPainterPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::vector<Row> &rows = Data();
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("plain.pdf")));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(8);
        painter.setFont(font);
        const double mm = writer.resolution() / 25.4;
        const int flagsLeft = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        const int flagsRight = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        auto text = [&](double x, double y, double w, const QString &s, bool right = false) {
            painter.drawText(QRectF(x * mm, y * mm, w * mm, 4 * mm), right ? flagsRight : flagsLeft, s);
        };
        const QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        const int totalPages = Pages();
        int page = 0, line = LinesPerPage;
        auto newLine = [&] {
            if (line == LinesPerPage) {
                if (page > 0) {
                    text(10, 288, 50, QStringLiteral("Stampato il ") + date);
                    writer.newPage();
                }
                ++page;
                text(10, 10, 100, QStringLiteral("Elenco movimenti"));
                text(160, 10, 40, QStringLiteral("Pagina %1 di %2").arg(page).arg(totalPages));
                const char *titles[6] = {"Codice", "Descrizione", "Categoria", "Q.tà", "Prezzo", "Importo"};
                for (int c = 0; c < 6; ++c)
                    text(10 + Columns[c][0], 18, Columns[c][1], QString::fromUtf8(titles[c]), c >= 3);
                line = 0;
            }
            return 23 + LineHeight * line++;
        };
        QString category;
        double sum = 0;
        for (size_t i = 0; i <= rows.size(); ++i) {
            if (i > 0 && (i == rows.size() || rows[i].category != category)) {
                const double y = newLine();
                text(104, y, 40, QStringLiteral("Totale categoria"));
                text(175, y, 25, FormatFloat(QLatin1String(Masks[2]), sum), true);
                sum = 0;
            }
            if (i == rows.size()) break;
            const Row &row = rows[i];
            if (i == 0 || row.category != category) {
                category = row.category;
                text(10, newLine(), 100, category);
            }
            const double y = newLine();
            text(10 + Columns[0][0], y, Columns[0][1], row.code);
            text(10 + Columns[1][0], y, Columns[1][1], row.description);
            text(10 + Columns[2][0], y, Columns[2][1], row.category);
            text(10 + Columns[3][0], y, Columns[3][1], FormatFloat(QLatin1String(Masks[0]), row.quantity),
                 true);
            text(10 + Columns[4][0], y, Columns[4][1], FormatFloat(QLatin1String(Masks[1]), row.price), true);
            text(10 + Columns[5][0], y, Columns[5][1], FormatFloat(QLatin1String(Masks[2]), row.Amount()),
                 true);
            sum += row.Amount();
        }
        text(10, 288, 50, QStringLiteral("Stampato il ") + date);
        painter.end();
        state.counters["pages"] = page;
    }
}

// The reference runs first, so that it does not profit from memory the engine's runs warmed up.
// Figures vary with the machine's load: compare runs taken together (or each benchmark in a
// process of its own, with --benchmark_filter).
V2K_BENCHMARK(PlainPainterPdf).Unit(benchmark::kMillisecond).Iterations(1);
V2K_BENCHMARK(PrepareAndExportPdf).Unit(benchmark::kMillisecond).Iterations(1);
V2K_BENCHMARK(PrepareList).Unit(benchmark::kMillisecond).Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Source(); // the rows are the caller's, not the engine's: built before any figure is taken
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
