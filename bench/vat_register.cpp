// The sales register (report 111) over a year of 50,000 register lines, prepared and exported to
// PDF, against its raw query plus a plain QPainter loop on QPdfWriter that draws the same texts
// (the same two-line layout, page texts and totals). Both run in pairs, the first side
// alternating; the medians, their ratio and its goal (1.5) are reported.
// V2K_BENCH_QUICK=1 shrinks the year so that CI only exercises the code.

#include "app/Dati.h"
#include "bookkeeping/RegistriIva.h"
#include "bookkeeping/RepRegistri.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "support/Pairs.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The fixture writes one registration, one ledger line and one invoice per register line, with
// dates that stay inside Inizio and Fine. RegisterMs passes that period to the report form and
// exports the result; RawMs runs the register's SQL itself and places each text by coordinates,
// adding up the totals as it reads. SalesRegister has bench::RunPairs time the two on the shared
// fixture and then reports the page count left by the last RegisterMs call.
constexpr double Goal = 1.5;

using bench::Quick;
int Lines()
{
    return Quick() ? 200 : 50000;
}
int PairCount()
{
    return Quick() ? 1 : 3;
}

// The fixture adds 0 to 364 days to 1 January 2026, and 2026 has 365 days, so its lines all fall
// in this period. The literal year in the SQL and the period text drawn by RawMs have to change
// along with it.
const QDate Inizio(2026, 1, 1), Fine(2026, 12, 31);

struct Fixture : bench::ReportCompany {
    Fixture() : ReportCompany(false)
    {
        db::Database &main = *dati.Database2;
        main.ExecSQL(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, "
                                    "'Clienti', 'Clienti', 'Patrimoniale')"));
        main.ExecSQL(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
            "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (:I, 'Cliente di prova ' || :I); "
            "I = I + 1; END END"));
        // One document a line, spread over the year; one in ten without tax.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
                "D = DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'); "
                "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (:I, :D, 'EUR'); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                "DESCRIZIONE) VALUES (:I, :I, 1, MOD(:I, 500) + 1, 'D', 0, 'Fattura nr. ' || :I); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, DATADOC, SOGGETTO, CODICE, "
                "IMPONIBILE, IMPOSTA, ESENTI, TOTALE) VALUES (:I, :I, 'Fattura', :I, :D, 'Clienti', "
                "MOD(:I, 500) + 1, 100 + MOD(:I, 900), IIF(MOD(:I, 10) = 0, 0, 22), MOD(:I, 3), 0); "
                "I = I + 1; END END")
                .arg(Lines()));
        bench::RecomputeStatistics(*dati.Database2);
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// Set by each RegisterMs call, which can return only its time, and read after the last pair.
int g_pages = 0;

double RegisterMs()
{
    QElapsedTimer timer;
    timer.start();
    QObject owner;
    auto *form = new bookkeeping::TRepRVen(&owner, Inizio, Fine);
    // The same two texts that RawMs draws as literals at the top and foot of each page.
    form->CopiaTesti(QStringLiteral("Intestazione"), QStringLiteral("Piede"));
    const rep::PreparedReport prepared = rep::Prepare(form->QuickRep1);
    rep::ExportPdf(prepared, Shared().dir.filePath(QStringLiteral("registro.pdf")));
    g_pages = prepared.PageCount();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The register drawn by hand: the same query, the same page texts, columns and totals.
double RawMs()
{
    QElapsedTimer timer;
    timer.start();
    // Its reads in one read-only transaction, as a driver loop runs them.
    db::Transaction reads(*Shared().dati.Database2, db::Database::Access::ReadOnly);
    // The three values are bound by position: ledger account 1, as inserted by the fixture, then
    // the start and the end. The replacements are case-sensitive, so :Mastro, :Inizio and :fine
    // must be spelled just as the query has them, or a named parameter stays behind.
    QSqlQuery rows =
        Shared().dati.Database2->Run(bookkeeping::SqlRegistro(bookkeeping::Registro::Vendite)
                                         .join(QLatin1Char('\n'))
                                         .replace(QStringLiteral(":Mastro"), QStringLiteral("?"))
                                         .replace(QStringLiteral(":Inizio"), QStringLiteral("?"))
                                         .replace(QStringLiteral(":fine"), QStringLiteral("?")),
                                     {1, QDateTime(Inizio, QTime(0, 0)), QDateTime(Fine, QTime(0, 0))});
    bench::PlainPdf pdf(Shared().dir.filePath(QStringLiteral("plain.pdf")), QPageLayout::Portrait, 4.5);
    const QFont font = bench::PlainPdf::Font(10, false);
    pdf.Use(font);
    const QString mask = QStringLiteral("###,###,##0.00");
    const QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // With the widths below, the columns leave gaps of 2 and end at 166 + 24 = 190, the full text
    // width.
    const double columns[6] = {0, 22, 84, 112, 140, 166};
    const double widths[6] = {20, 60, 26, 26, 24, 24};
    int page = 0;
    // Lies beyond the page end, so the first row opens page 1 through the ordinary page break.
    double y = 1000;
    // Takes page by reference and so prints the number of the page being closed; call it before
    // the number goes up.
    auto footer = [&] {
        pdf.Text(0, 271, 150, QStringLiteral("Piede"));
        pdf.Text(110, 271, 40, QStringLiteral("Data ") + date);
        pdf.Text(152, 271, 38, QStringLiteral("Pag. %1").arg(page), true);
    };
    // Slots 2 to 5 match the column numbers. Slot 0 keeps the taxable amounts of lines that bear
    // tax, and slot 1 stays at zero.
    double sums[6] = {0, 0, 0, 0, 0, 0};
    while (rows.next()) {
        // A row takes 10 and must end by 269. Starting at 38, the last one that fits is at 258,
        // which makes 23 rows a page and 2,174 pages for 50,000 rows.
        if (y + 10 > 269) {
            if (page > 0) {
                footer();
                pdf.writer.newPage();
            }
            ++page;
            pdf.Text(0, 0, 190, QStringLiteral("Intestazione"));
            pdf.Text(0, 6, 190, QStringLiteral("Ditta di prova"));
            pdf.Text(0, 16, 190, QStringLiteral("Registro Vendite"));
            pdf.Text(0, 24, 190, QStringLiteral("Dal 01/01/2026 Al 31/12/2026 - Divisa EUR"));
            const char *titles[6] = {"Data",       "Descrizione", "Importo",
                                     "Imponibile", "Imposta",     "Altri Importi"};
            // From column 2 on, the headings get the same flag as the amounts printed under them.
            for (int c = 0; c < 6; ++c)
                pdf.Text(columns[c], 32.5, widths[c], QString::fromLatin1(titles[c]), c >= 2);
            y = 38;
        }
        const double imponibile = rows.value(3).toDouble(), imposta = rows.value(4).toDouble(),
                     esenti = rows.value(5).toDouble();
        pdf.Text(columns[0], y, widths[0], rows.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        pdf.Text(columns[1], y, widths[1], rows.value(2).toString());
        pdf.Text(columns[2], y, widths[2], FormatFloat(mask, imponibile + esenti + imposta), true);
        pdf.Text(columns[3], y, widths[3], FormatFloat(mask, imponibile), true);
        pdf.Text(columns[4], y, widths[4], FormatFloat(mask, imposta), true);
        pdf.Text(columns[5], y, widths[5], FormatFloat(mask, esenti), true);
        pdf.Text(columns[1], y + 5, widths[1], rows.value(6).toString());
        sums[2] += imponibile + esenti + imposta, sums[3] += imponibile, sums[4] += imposta,
            sums[5] += esenti;
        sums[0] += imposta != 0 ? imponibile : 0;
        y += 10;
    }
    // The totals follow the last row without a page check and reach down to y + 14. At 50,000 rows
    // the last page holds 21, so y is 248 and the final total stands at 262, above the footer at
    // 271.
    pdf.Text(columns[1], y + 2, 60, QStringLiteral("Totali Periodo"));
    for (int c = 2; c < 6; ++c)
        pdf.Text(columns[c], y + 2, widths[c], FormatFloat(mask, sums[c]), true);
    pdf.Text(columns[1], y + 8, 40, QStringLiteral("di cui Imponibili"));
    pdf.Text(columns[3], y + 8, widths[3], FormatFloat(mask, sums[0]), true);
    pdf.Text(columns[1], y + 14, 40, QStringLiteral("Esenti/Altri Importi"));
    // All taxable amounts less those with tax leaves the amounts of the untaxed lines.
    pdf.Text(columns[3], y + 14, widths[3], FormatFloat(mask, sums[3] - sums[0]), true);
    // The loop only closes a page when another follows, so the last footer is drawn here.
    footer();
    // Completes the PDF while the clock is still running.
    pdf.painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

void SalesRegister(benchmark::State &state)
{
    // Fills the company before any timing starts.
    Shared();
    bench::RunPairs(state, "report_ms", Goal, &RegisterMs, &RawMs);
    state.counters["pages"] = g_pages;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Gui, [] {
        bench::Register("SalesRegister", &SalesRegister)
            .UseManualTime()
            .Iterations(PairCount())
            .Unit(benchmark::kMillisecond);
    });
}
