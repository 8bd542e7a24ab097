// The customer card (report 115) of a customer with 20,000 document lines over two years (four
// discounts, a value discount, free goods) after a year carried forward, exported to PDF:
// - CustomerCard: the program's path, the card read and its report prepared and exported;
// - PlainPainter: the same rows and values read by the same statements and drawn by a plain
//   QPainter loop on QPdfWriter, the reference (goal: the program at most 1.5 times).
// V2K_BENCH_QUICK=1 shrinks the lines to a page so that CI only exercises the code.

#include "platform/core/Mask.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "support/Bench.h"
#include "warehouse/RepClienti.h"
#include "warehouse/RepSchedaCliente.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>

namespace {

using bench::Quick;

// Counts the lines that fall in the printed period only. The fixture makes half as many again for
// the year carried forward, so 20,000 here means 30,000 rows in MAGAZZINO.
int Lines()
{
    return Quick() ? 40 : 20000;
}

const QDate kInizio(2025, 1, 1); // the search start: a year of lines before it is carried forward

// One company and one folder for both PDFs, used by the two benchmarks. Each of them calls
// Shared() before its timing loop, so filling the tables is never part of a measured iteration.
struct Fixture {
    TDati dati;
    QTemporaryDir folder;

    Fixture()
    {
        bench::OpenCompany(dati);
        bench::SetReportHeading(dati);
        db::Database &main = *dati.Database2;
        // The line queries join DIVISE on the currency, so without the EUR row they would return
        // nothing; its rate of 1 leaves the values unchanged. Customer 10 is the code that the
        // documents below and both benchmarks use.
        bench::ExecAll(
            main, {"INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                   "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
                   "INSERT INTO CODMAG (ID_MAG, DES_MAG, ARK_RIF, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', "
                   "'Vendita', 'Clienti', 'Vendita', -1)",
                   "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (10, 'C10', 'Bianchi Mario')",
                   "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')"});
        // Two lines a document, a document every few hours over three years: the first third before
        // the start date, the rest printed.
        const int documenti = Lines() * 3 / 4;
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN WHILE (I <= %1) DO BEGIN "
                "D = DATEADD(DAY, (I * 1095) / %1, DATE '2024-01-01'); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, TIPODOC, NUMDOC, DATADOC) "
                "VALUES "
                "(:I, :I, 'Clienti', 10, 'Fattura', :I, :D); "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                "CONFEZIONE, "
                "COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, DIVISA, UNITARIOIC, SC1, SC2, SC3, SC4, "
                "VALOREOMAGGIOIC, "
                "RIGOLIBERO) VALUES (2 * :I, :I, 1, 'VEN', 1, 1 + MOD(:I, 7), 6, 1, 1, 'S', 'EUR', 2.5 + "
                "MOD(:I, 13), "
                "10, 5, 2, 1, 0.5, 'Riga di prova ' || :I); "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                "CONFEZIONE, "
                "COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, DIVISA, UNITARIOIC, SC1, SC2, SC3, SC4, "
                "VALOREOMAGGIOIC, "
                "RIGOLIBERO) VALUES (2 * :I + 1, :I, 1, 'VEN', 1, -1, 1, 0, 0, 'S', 'EUR', 4, 0, 0, 0, 0, 0, "
                "'Reso ' || :I); "
                "I = I + 1; END END")
                .arg(documenti));
        bench::RecomputeStatistics(main);
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

void CustomerCard(benchmark::State &state)
{
    Fixture &f = Shared();
    const QString pdf = f.folder.filePath(QStringLiteral("scheda.pdf"));
    for (auto _ : state) {
        db::Transaction reads(*f.dati.Database2, db::Database::Access::ReadOnly);
        // Declared before the report, so it is destroyed after it and the pointer handed to the
        // report stays valid for the report's whole life.
        QObject owner;
        warehouse::SchedaCliente scheda = warehouse::LeggiSchedaCliente(10, kInizio);
        // The same text that PlainPainter writes in its page heading. It has to be set before the
        // card is moved into the report.
        scheda.nominativo = QStringLiteral("Bianchi Mario");
        TRepSchCli report(&owner, std::move(scheda));
        const rep::PreparedReport pagine = rep::Prepare(report.QuickRep1);
        rep::ExportPdf(pagine, pdf);
        state.counters["pages"] = pagine.PageCount();
    }
}

// Reads the balance before the start date, then the lines of the period, and draws each row as it
// is fetched while keeping the running balance. Statements, PDF set-up and drawing are all inside
// the timed loop.
void PlainPainter(benchmark::State &state)
{
    Fixture &f = Shared();
    db::Database &main = *f.dati.Database2;
    // The line value comes from the warehouse module, so a change to that formula reaches the
    // reference too. The parentheses make the exchange rate multiply the whole expression and not
    // just its last term.
    const QString valore = QStringLiteral("(") + warehouse::ValoreRigaIC() + QStringLiteral(")*d.cambio");
    const QString maschera = QStringLiteral("###,###,##0.00");
    for (auto _ : state) {
        db::Transaction reads(main, db::Database::Access::ReadOnly);
        QSqlQuery riporto(main.Connection()), righe(main.Connection());
        riporto.prepare(
            QStringLiteral("select sum(") + valore +
            QStringLiteral(") from magazzino m,fatture f,divise d where f.serieprima=m.serieprima and "
                           "f.soggetto='Clienti' and f.codice=? and m.divisa=d.div and f.datadoc<? and "
                           "m.calcola='S'"));
        bench::Exec(riporto, {10, QDateTime(kInizio, QTime(0, 0))});
        // A sum without grouping gives one row even when no line matches; its null becomes 0, so
        // the balance then starts from zero.
        double saldo = riporto.next() ? riporto.value(0).toDouble() : 0;
        // The loop below reads these columns by position: 2 is the date, 3 the text, 4 the
        // quantity, 5 the value. The condition >= here against < above puts a document dated on
        // the start day in the period only, never in both. Rows are not filtered on calcola, and
        // the loop adds them all, which agrees with the carried balance because the fixture writes
        // 'S' everywhere.
        righe.prepare(
            QStringLiteral("select m.calcola,m.codicearticolo,f.datadoc,m.rigolibero,((m.colli*m.confezione)+"
                           "(m.colliomaggio*m.confezioneomaggio)) as quantita,") +
            valore +
            QStringLiteral(" as valore,f.tipodoc from magazzino m,fatture f,divise d where "
                           "f.serieprima=m.serieprima and f.soggetto='Clienti' and f.codice=? and "
                           "m.divisa=d.div and f.datadoc>=? order by calcola desc,datadoc,m.seriemag"));
        // Must come before the query is executed. The rows are read once, in order, so they need
        // not be kept for going back.
        righe.setForwardOnly(true);
        bench::Exec(righe, {10, QDateTime(kInizio, QTime(0, 0))});

        QPdfWriter writer(f.folder.filePath(QStringLiteral("piano.pdf")));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the painter's origin is the corner of the sheet, so the millimetres used
        // below are positions on the paper.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        painter.setFont(font);
        // Device units per millimetre: 1200 / 25.4 is about 47.24, so x = 10 lands at about 472.
        const double mm = writer.resolution() / 25.4;
        const int sinistra = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        const int destra = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        const auto testo = [&](double x, double y, double w, const QString &s, bool right = false) {
            painter.drawText(QRectF(x * mm, y * mm, w * mm, 4.5 * mm), right ? destra : sinistra, s);
        };
        const double x[] = {10, 34, 56, 128, 152, 176};
        // Beyond the bottom of the page on purpose: the first call of riga() then opens page 1 and
        // draws its heading.
        double y = 1000;
        int pagina = 0;
        // Reserves a row 5 mm high and returns its top, so call it before drawing the row's texts:
        // it may change page. Rows start at 44 and must end by 279, which gives 47 a page, the
        // last at 274. The first page needs no newPage(), since the writer already starts on one.
        const auto riga = [&] {
            if (y + 5 > 297 - 18) {
                if (pagina > 0) writer.newPage();
                ++pagina;
                testo(10, 15, 190, QStringLiteral("Ditta di prova"));
                testo(10, 22, 190, QStringLiteral("Scheda Cliente"));
                testo(10, 28, 190, QStringLiteral("Bianchi Mario"));
                testo(170, 287, 30, QStringLiteral("Pagina %1").arg(pagina), true);
                y = 44;
            }
            const double attuale = y;
            y += 5;
            return attuale;
        };
        double yr = riga();
        testo(x[0], yr, 22, kInizio.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        testo(x[2], yr, 70, QStringLiteral("Riporto periodo precedente"));
        testo(x[5], yr, 24, FormatFloat(maschera, saldo), true);
        double dare = 0, avere = 0;
        while (righe.next()) {
            const double v = righe.value(5).toDouble();
            // The balance continues from the carried amount, while dare and avere cover the period
            // alone. From 100, a value of -4 adds 4 to avere and leaves 96.
            saldo += v;
            (v > 0 ? dare : avere) += std::abs(v);
            yr = riga();
            testo(x[0], yr, 22, righe.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")));
            testo(x[1], yr, 20, FormatFloat(QStringLiteral("#####0.00"), std::abs(righe.value(4).toDouble())),
                  true);
            testo(x[2], yr, 70, righe.value(3).toString());
            testo(v > 0 ? x[3] : x[4], yr, 22, FormatFloat(maschera, std::abs(v)), true);
            testo(x[5], yr, 24, FormatFloat(maschera, saldo), true);
        }
        yr = riga();
        testo(x[2], yr, 70, QStringLiteral("Totali contabili periodo"));
        testo(x[3], yr, 22, FormatFloat(maschera, dare), true);
        testo(x[4], yr, 22, FormatFloat(maschera, avere), true);
        painter.end();
        state.counters["pages"] = pagina;
    }
}

} // namespace

// The reference runs first, so that it does not profit from what the program's runs warmed up.
V2K_BENCHMARK(PlainPainter).Unit(benchmark::kMillisecond).MinTime(3.0);
V2K_BENCHMARK(CustomerCard).Unit(benchmark::kMillisecond).MinTime(3.0);

int main(int argc, char **argv)
{
    // Declared before the application, so the folder is removed after it; the variable is set
    // before anything can ask for the data path.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    // The platform is chosen when QApplication is constructed, so this has to come first. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("customer card of 20,000 lines to PDF", "CustomerCard", "PlainPainter", 1.5);
    benchmark::Shutdown();
    return 0;
}
