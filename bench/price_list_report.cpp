// "Articoli Magazzino" (79) with stock and the current list's price over 20,000 articles, chosen
// in the article selection and exported to PDF, against the same article query with the stock
// and the price read per article by prepared GIACENZA and trovalistino statements, drawn by a
// plain QPainter loop. Both run in pairs, the first side alternating; the medians, their ratio
// and its goal (1.5) are reported. V2K_BENCH_QUICK=1 shrinks the list so that CI only
// exercises the code.

#include "app/Dati.h"
#include "masterdata/SListini.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "support/Pairs.h"
#include "warehouse/RepListini.h"
#include "warehouse/Warehouse.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr double Goal = 1.5;

using bench::Quick;
int Articoli()
{
    return Quick() ? 60 : 20000;
}
int PairCount()
{
    return Quick() ? 1 : 3;
}

struct Fixture : bench::ReportCompany {
    Fixture()
    {
        db::Database &main = *dati.Database2;
        bench::ExecAll(main,
                       {"INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva 22%')",
                        "INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')",
                        "INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')",
                        "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN "
                        "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (:I, 'R' || :I, "
                        "'Reparto ' || :I, 1); I = I + 1; END END"});
        // Every article with a price in list 1, four in five in stock.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, DESCRIZ2, COD_REP, COD_MIS, COD_IMB, "
                "CONFEZIONE, "
                "SUBIMBALLO, MARCA, BLINDATO) VALUES (:I, 'A' || :I, 'Articolo di prova ' || :I, 'inox', "
                "MOD(:I, 20) + 1, 1, 1, 6, 0, 'Acme', 'N'); "
                "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE) VALUES (:I, 1, 12.2 + MOD(:I, "
                "50), "
                "10 + MOD(:I, 50)); "
                "IF (MOD(:I, 5) <> 0) THEN INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES "
                "(:I, 1, "
                "MOD(:I, 40) + 1); "
                "I = I + 1; END END")
                .arg(Articoli()));
        bench::RecomputeStatistics(main);
        warehouse::RegisterWarehouseReports();
    }
};

// The selection the list prints: alive for the benchmark's run only, as a dialog may not outlive
// the application.
TSListini *g_selezione = nullptr;

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

int g_pages = 0;

double ReportMs()
{
    QElapsedTimer timer;
    timer.start();
    QObject owner;
    auto *form = new TRepLis(&owner);
    const rep::PreparedReport prepared = rep::Prepare(form->QuickRep1);
    rep::ExportPdf(prepared, Shared().dir.filePath(QStringLiteral("listino.pdf")));
    g_pages = prepared.PageCount();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The list by hand: the dialog's query, each article's stock and price by prepared statements,
// one line per article in stock with a price, 55 lines a page.
double RawMs()
{
    QElapsedTimer timer;
    timer.start();
    Fixture &f = Shared();
    db::Database &main = *f.dati.Database2;
    db::Transaction reads(main, db::Database::Access::ReadOnly);
    QString sql = g_selezione->Query1->SQL().join(QLatin1Char(' '));
    QVariantList valori;
    for (db::Param &param : g_selezione->Query1->Params()) {
        sql.replace(QLatin1Char(':') + param.Name(), QStringLiteral("?"), Qt::CaseInsensitive);
        valori << param.Value();
    }
    QSqlQuery articoli = main.Run(sql, valori);
    QSqlQuery giacenza = main.Prepare(QStringLiteral("EXECUTE PROCEDURE GIACENZA(?)"));
    QSqlQuery prezzo = main.Prepare(
        QStringLiteral("select first 1 pre1, pre2 from trovalistino(?, ?, ?) where pre1 is not null"));
    bench::PlainPdf pdf(f.dir.filePath(QStringLiteral("listino-raw.pdf")), QPageLayout::Portrait, 4.5);
    const QFont testo = bench::PlainPdf::Font(8, false);
    pdf.Use(testo);
    const QString importo = QStringLiteral("###,###,##0.00");
    const QDate oggi = QDate::currentDate();
    int righe = 0;
    while (articoli.next()) {
        const int codArt = articoli.value(QStringLiteral("COD_ART")).toInt();
        bench::Exec(giacenza, {codArt});
        const double stock = giacenza.next() ? giacenza.value(0).toDouble() : 0;
        bench::Exec(prezzo, {codArt, 1, oggi});
        const double listino = prezzo.next() ? prezzo.value(1).toDouble() : 0;
        if (stock == 0 || listino == 0) continue;
        if (righe == 55) {
            pdf.writer.newPage();
            righe = 0;
        }
        const double y = 30 + righe * 4.5;
        pdf.Text(0, y, 22, FormatFloat(importo, listino), true);
        pdf.Text(24, y, 46, articoli.value(QStringLiteral("DESCRIZ")).toString());
        pdf.Text(72, y, 28, articoli.value(QStringLiteral("ID_ART")).toString());
        pdf.Text(102, y, 8, articoli.value(QStringLiteral("ALI_IVA")).toString(), true);
        pdf.Text(112, y, 16, FormatFloat(QStringLiteral("####0.##"), stock), true);
        pdf.Text(130, y, 14, FormatFloat(QStringLiteral("####0"), std::trunc(stock / 6)), true);
        pdf.Text(146, y, 18, articoli.value(QStringLiteral("MARCA")).toString());
        ++righe;
    }
    pdf.painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

void PriceListReport(benchmark::State &state)
{
    Shared();
    TSListini selezione(nullptr, TSListini::Proprietario::Main);
    selezione.RadioButton17->setChecked(true); // "Vendita Corrente"
    selezione.MaskEdit1->setText(QStringLiteral("1"));
    selezione.PreparaQuery();
    g_selezione = &selezione;
    bench::RunPairs(state, "report_ms", Goal, &ReportMs, &RawMs);
    state.counters["pages"] = g_pages;
    g_selezione = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Gui, [] {
        bench::Register("PriceListReport", &PriceListReport)
            .UseManualTime()
            .Iterations(PairCount())
            .Unit(benchmark::kMillisecond);
    });
}
