// 2,000 shelf tags printed to PDF from the label work list:
// - ShelfTags: the program's path, the rows' prices, codes and offers worked out once each
//   while the report's rows are built, then the tag report prepared and exported;
// - PrecomputedValues: the same report over the same values read by prepared statements
//   (trovaprezzo and CODICEBARRE, once a row), the reference (goal: the program at most 1.5 times).
// V2K_BENCH_QUICK=1 shrinks the list to a few tags so that CI only exercises the code.

#include "platform/report/DataSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "pos/ListaEtichette.h"
#include "pos/RepEtichette.h"
#include "support/Bench.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

using bench::Quick;

// The count sizes both the articles seeded into the database and the loop that queues them, so
// each queued code has its article, price and barcodes.
int Tags()
{
    return Quick() ? 6 : 2000;
}

// Fixed, so that the prices found do not depend on the day of the run. The label list and the
// reference's trovaprezzo call both use it and so price for the same day.
const QDate kOggi(2026, 12, 14);

// What both benchmarks share. Members are destroyed in reverse order, so the list, built over
// `dati`, goes before the database does.
struct Fixture {
    TDati dati;
    QTemporaryDir folder;
    pos::FormatoEtichetta formato;
    const pos::LayoutEtichetta layout{QStringLiteral("EAN"), QStringLiteral("INTERNO"), 1, 2};
    std::unique_ptr<pos::ListaEtichette> lista;

    Fixture()
    {
        bench::OpenCompany(dati);
        bench::SetReportHeading(dati);
        db::Database &main = *dati.Database2;
        // Each article below refers to code 1 of these tables, so their rows go in first.
        bench::ExecAll(main,
                       {"INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI, SIMBOLO) VALUES ('EUR', "
                        "'Euro', 1, 2, 'E')",
                        "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (1, 'FER', 'Ferramenta')",
                        "INSERT INTO MISURE (COD_MIS, ID_MIS, RAP_MIS, RIF_MIS) VALUES (1, 'GR', 1000, 'KG')",
                        "INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')"});
        // Articles with a price in list 1 and an EAN and a PLU code each.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB, FORMATO, "
                "CONFEZIONE) VALUES (:I, 'A' || :I, 'Articolo di prova ' || :I, 1, 1, 1, 500, 6); "
                "INSERT INTO LISTCLI (COD_ART, LISTINO, COD_PER, PREZZOIC) VALUES (:I, 1, 0, 1 + :I / "
                "100.0); "
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) VALUES "
                "(2 * :I, :I, '80' || LPAD(:I, 10, '0') || '0', 'EAN', 'POS'); "
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) VALUES "
                "(2 * :I + 1, :I, :I, 'PLU', 'POS'); "
                "I = I + 1; END END")
                .arg(Tags()));
        // Run after the bulk insert: statistics taken on empty tables would not describe the rows
        // that the queries meet.
        bench::RecomputeStatistics(main);
        // The format carries the logo as a path, so the image has to exist on disk. It lies in the
        // fixture's own temporary folder, which lasts as long as the reports that use it.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        formato.tipo = formato.famiglia = QStringLiteral("Battente");
        formato.logo = folder.filePath(QStringLiteral("logo.png"));
        logo.save(formato.logo);
        formato.logoLarghezza = 40;
        formato.logoAltezza = 20;
        formato.numeroColonne = 3;
        formato.altezzaEtichette = 35;
        formato.margineAlto = formato.margineBasso = formato.margineSinistro = formato.margineDestro = 8;
        formato.spazioColonne = 3;
        lista = std::make_unique<pos::ListaEtichette>(dati, kOggi);
        lista->Svuota();
        // Codes start at 1, as in the block that inserted the articles.
        for (int i = 1; i <= Tags(); ++i)
            lista->Elabora(i, 1);
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// Both benchmarks end here, so their times differ only by how the rows of the report are obtained.
void Export(printing::ReportForm &report, const QString &path)
{
    rep::ExportPdf(rep::Prepare(report.QuickRep1), path);
}

void ShelfTags(benchmark::State &state)
{
    // Fetched before the loop, which keeps the building of the fixture out of the measured time.
    Fixture &f = Shared();
    const QString pdf = f.folder.filePath(QStringLiteral("programma.pdf"));
    for (auto _ : state) {
        // Opened before the rows are built and closed after the report is gone, so an iteration's
        // reads share one transaction.
        db::Transaction reads(*f.dati.Database2, db::Database::Access::ReadOnly);
        // Declared before the report and so destroyed after it: a QObject deletes the children it
        // still has, and the report lives on the stack.
        QObject owner;
        // The rows are built inside the loop, so working out prices, codes and offers counts in
        // the time.
        pos::TRepLab1 report(&owner, f.formato, pos::RigheEtichette(*f.lista, f.layout, true, {}), {});
        Export(report, pdf);
    }
}

// The rows' values read once each through prepared statements, into the same columns.
std::unique_ptr<rep::TableSource> Precomputed(Fixture &f)
{
    db::Database &main = *f.dati.Database2;
    QSqlQuery prezzo(main.Connection()), codice(main.Connection());
    // An article without a price gives no row at all, rather than a row with a null, so next()
    // alone tells whether a price was found.
    prezzo.prepare(QStringLiteral("select pre, per, lis from trovaprezzo(?, ?, ?, ?) where pre is not null"));
    codice.prepare(QStringLiteral("execute procedure CODICEBARRE(?, ?)"));
    auto righe = std::make_unique<rep::TableSource>();
    // AddValues fills these 18 columns by position: a column added or moved here must be added or
    // moved there too.
    righe->SetColumns({QStringLiteral("DESCRIZIONE"), QStringLiteral("IMBALLO"), QStringLiteral("MISURA1"),
                       QStringLiteral("FORMATO"), QStringLiteral("CONFEZIONE"), QStringLiteral("MISURA2"),
                       QStringLiteral("RIFERIMENTO"), QStringLiteral("PROMOZIONE"), QStringLiteral("PREZZO1"),
                       QStringLiteral("BARCODE"), QStringLiteral("STILE"), QStringLiteral("OFFERTA"),
                       QStringLiteral("ELIMINATO"), QStringLiteral("RAEE"), QStringLiteral("ANAGRAFICA"),
                       QStringLiteral("WEEK"), QStringLiteral("PLU"), QStringLiteral("TIPOLIS")});
    righe->SetDisplayFormat(QStringLiteral("PREZZO1"), QStringLiteral("###,###,##0.00"));
    righe->SetDisplayFormat(QStringLiteral("FORMATO"), QStringLiteral("###0"));
    righe->SetDisplayFormat(QStringLiteral("CONFEZIONE"), QStringLiteral("###0.##"));
    for (const pos::RigaLista &r : f.lista->RigheLista()) {
        bench::Exec(prezzo, {r.codice, 1, 2, kOggi});
        const bool trovato = prezzo.next();
        // Without a price the tag still gets its row, with price 0, an empty offer and list 0.
        const double p = trovato ? prezzo.value(0).toDouble() : 0;
        const QString offerta = trovato ? prezzo.value(1).toString() : QString();
        const int listino = trovato ? prezzo.value(2).toInt() : 0;
        bench::Exec(codice, {r.codice, QStringLiteral("EAN")});
        // The code is copied out at once because the same statement is executed again for the PLU,
        // which replaces this result.
        const QString ean = codice.next() ? codice.value(0).toString() : QString();
        bench::Exec(codice, {r.codice, QStringLiteral("PLU")});
        const QString plu = codice.next() ? codice.value(0).toString() : QString();
        // The reference price is rapporto * p / formato: with 1000, 3.50 and 500 it reads "E
        // 7.00". It needs a formato other than zero, as the seeded 500 is. The seeded EANs have 13
        // characters ('80', ten padded digits, '0'; article 7 has 8000000000070), which selects
        // the EAN13 style; a code of another length, or none, gets "<None>".
        righe->AddValues({r.descrizione, r.imballo, r.misura1, r.formato, r.confezione, r.misura2,
                          QString(QStringLiteral("E ") + QString::number(r.rapporto * p / r.formato, 'f', 2)),
                          QString(), p, ean,
                          ean.size() == 13 ? QStringLiteral("EAN13") : QStringLiteral("<None>"), offerta,
                          QString(), 0.0, r.interno, r.week, plu,
                          QString(QStringLiteral("L") + QString::number(listino))});
    }
    // Back to the first row once all are added, before the report takes the source over.
    righe->First();
    return righe;
}

void PrecomputedValues(benchmark::State &state)
{
    Fixture &f = Shared();
    // A file of its own, so that neither benchmark overwrites the other's output.
    const QString pdf = f.folder.filePath(QStringLiteral("riferimento.pdf"));
    for (auto _ : state) {
        db::Transaction reads(*f.dati.Database2, db::Database::Access::ReadOnly);
        QObject owner;
        // Precomputed runs in each iteration, so preparing the two statements and reading the
        // values are part of the reference time.
        pos::TRepLab1 report(&owner, f.formato, Precomputed(f), {});
        Export(report, pdf);
    }
}

} // namespace

// At least two seconds of measuring for each side, the library choosing the number of iterations.
V2K_BENCHMARK(ShelfTags).Unit(benchmark::kMillisecond).MinTime(2.0);
V2K_BENCHMARK(PrecomputedValues).Unit(benchmark::kMillisecond).MinTime(2.0);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application and the fixture exist, so that data paths resolved later fall in
    // a temporary folder, removed when main returns.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    // QApplication loads its platform plugin while being constructed, so this has to come first. A
    // platform already chosen in the environment is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Comes after the run, since the reporter has no times before it. The two names must follow
    // the benchmark functions if those are renamed.
    reporter.PrintRatio("2,000 shelf tags to PDF", "ShelfTags", "PrecomputedValues", 1.5);
    benchmark::Shutdown();
    return 0;
}
