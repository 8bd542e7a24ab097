// The journal report (30) over a year of 100,000 journal lines (50,000 registrations of two
// lines), prepared and exported to PDF, against the same query with its joins plus a plain
// QPainter loop on QPdfWriter that draws the same texts (page header, captions, a line per
// registration and one per journal line, page footer). Both run in pairs, the first side
// alternating; the medians, their ratio and its goal (1.5) are reported.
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

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr double Goal = 1.5;

bool Quick()
{
    return qEnvironmentVariableIntValue("V2K_BENCH_QUICK") == 1;
}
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

struct Fixture {
    TDati dati;
    QTemporaryDir dir;

    Fixture()
    {
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        dati.Puntatori->Edit();
        dati.Puntatori->FieldByName(QStringLiteral("Divisa")).SetAsString(QStringLiteral("EUR"));
        dati.Puntatori->FieldByName(QStringLiteral("USER_LOGO"))
            .SetAsString(QStringLiteral("Ditta di prova"));
        dati.Puntatori->Post();
        db::Database &main = *dati.Database2;
        for (const char *sql :
             {"INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
              "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, 'Crediti v/clienti', 'Clienti', "
              "'Patrimoniale')",
              "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (3, 'Ricavi', 'Sottoconti', "
              "'Economico')",
              "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (301, 3, 'Merci c/vendite')",
              "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
              "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (:I, 'Cliente di prova ' || :I); "
              "I = I + 1; END END"})
            main.ExecSQL(QString::fromUtf8(sql));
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
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int g_pages = 0;
// Where the report's time goes: reading the rows (the form's constructor), preparing the pages,
// exporting them.
std::vector<double> g_readMs, g_prepareMs, g_exportMs;

double ReportMs()
{
    QElapsedTimer timer;
    timer.start();
    QObject owner;
    auto *form = new bookkeeping::TRepGio(&owner, Inizio, Fine);
    form->TestaPagina->SetText(QStringLiteral("Intestazione"));
    form->PiediPagina->SetText(QStringLiteral("Piede"));
    const double read = double(timer.nsecsElapsed()) / 1e6;
    const rep::PreparedReport prepared = rep::Prepare(form->QuickRep1);
    const double prepare = double(timer.nsecsElapsed()) / 1e6;
    rep::ExportPdf(prepared, Shared().dir.filePath(QStringLiteral("giornale.pdf")));
    const double total = double(timer.nsecsElapsed()) / 1e6;
    g_pages = prepared.PageCount();
    g_readMs.push_back(read);
    g_prepareMs.push_back(prepare - read);
    g_exportMs.push_back(total - prepare);
    return total;
}

// The journal drawn by hand: the same rows, joins and texts.
double RawMs()
{
    QElapsedTimer timer;
    timer.start();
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
    QPdfWriter writer(Shared().dir.filePath(QStringLiteral("plain.pdf")));
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // The report's fonts: 9 points for lines and captions (bold captions and registrations), 8 for
    // the page texts, the company line and the title larger and bold.
    auto makeFont = [](double size, bool bold) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(size);
        font.setBold(bold);
        return font;
    };
    const QFont line = makeFont(9, false), bold = makeFont(9, true), small = makeFont(8, false),
                company = makeFont(14, true), title = makeFont(12, true);
    const QFont *current = nullptr;
    auto use = [&](const QFont &font) {
        if (current != &font) painter.setFont(font);
        current = &font;
    };
    const double mm = writer.resolution() / 25.4;
    const int left = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    const int right = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    auto text = [&](double x, double y, double w, const QString &s, bool alignRight = false) {
        painter.drawText(QRectF((10 + x) * mm, (10 + y) * mm, w * mm, 4.5 * mm), alignRight ? right : left,
                         s);
    };
    const QString mask = QStringLiteral("###,###,##0.00");
    const QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    int page = 0;
    double y = 1000;
    QVariant generale;
    auto newPage = [&] {
        if (page > 0) {
            use(small);
            text(0, 182, 180, QStringLiteral("Piede"));
            text(197, 182, 40, QStringLiteral("Data Stampa ") + date);
            text(239, 182, 38, QStringLiteral("Pagina %1").arg(page), true);
            writer.newPage();
        }
        ++page;
        use(small);
        text(0, 0, 277, QStringLiteral("Intestazione"));
        use(company);
        text(0, 5, 277, QStringLiteral("Ditta di prova"));
        use(title);
        text(0, 14, 277, QStringLiteral("Giornale di Primanota"));
        use(line);
        text(0, 22, 277, QStringLiteral("Dal 01/01/2026 Al 31/12/2026 - Divisa EUR"));
        const char *titles[7] = {"Data", "Tipo", "Prot.", "Divisa", "AD", "Descrizione", "Importo"};
        const double columns[7] = {0, 22, 48, 64, 78, 86, 247};
        use(bold);
        for (int c = 0; c < 7; ++c)
            text(columns[c], 31.5, 20, QString::fromLatin1(titles[c]), c == 2 || c == 6);
        y = 37;
    };
    while (rows.next()) {
        if (rows.value(2) != generale) {
            if (y + 10 > 178) newPage();
            generale = rows.value(2);
            use(bold);
            text(0, y + 1, 20, rows.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")));
            text(22, y + 1, 24, rows.value(3).toString());
            text(48, y + 1, 14, rows.value(2).toString(), true);
            text(64, y + 1, 12, rows.value(1).toString());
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
        use(line);
        text(78, y, 6, rows.value(8).toString());
        text(86, y, 46, rows.value(12).toString());
        text(134, y, 50, partita);
        text(186, y, 60, movimento);
        text(247, y, 30, FormatFloat(mask, rows.value(4).toDouble()), true);
        y += 5;
    }
    newPage();
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

void Journal(benchmark::State &state)
{
    Shared();
    std::vector<double> report, raw;
    for (auto _ : state) {
        const bool reportFirst = report.size() % 2 == 0;
        double f = 0, r = 0;
        if (reportFirst) f = ReportMs();
        r = RawMs();
        if (!reportFirst) f = ReportMs();
        report.push_back(f);
        raw.push_back(r);
        state.SetIterationTime(f / 1000.0);
    }
    const double f = Median(report), r = Median(raw);
    state.counters["report_ms"] = f;
    state.counters["raw_ms"] = r;
    state.counters["ratio"] = r > 0 ? f / r : 0;
    state.counters["goal"] = Goal;
    state.counters["pages"] = g_pages;
    state.counters["read_ms"] = Median(g_readMs);
    state.counters["prepare_ms"] = Median(g_prepareMs);
    state.counters["export_ms"] = Median(g_exportMs);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::RegisterBenchmark("JournalReport", &Journal)
        ->UseManualTime()
        ->Iterations(PairCount())
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
