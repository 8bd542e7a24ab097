// "Importa Tutti" of 1,000 catalogue products, each with two EAN codes, into one article (the
// article form's import), against prepared QSqlQuery statements issuing the same counter calls
// and INSERTs (a supplier code row, two EAN rows and a sale row per product) in one transaction
// (goal: at most 1.5 times). Every run starts from the same article with one code row.
// V2K_BENCH_QUICK=1 shrinks the catalogue so that CI only exercises the code.

#include "app/Dati.h"
#include "masterdata/ImportaArticolo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Times the import of a whole catalogue into a single article, by the program's import class and
// by hand-written prepared statements. The fixture creates the article, the settings and the
// products in memory, with their EAN codes in the catalogue database. Before each iteration both
// benchmarks call Pulisci() with the clock stopped, so that each import meets the same rows. The
// reporter collects the two times, and main prints their ratio after the runs.
int Products()
{
    return qEnvironmentVariableIntValue("V2K_BENCH_QUICK") == 1 ? 20 : 1000;
}

// Shared by both benchmarks: the product list stays as built, while the rows an import writes are
// removed by Pulisci().
struct Fixture {
    TDati dati;
    QList<masterdata::ProdottoCatalogo> prodotti;

    Fixture()
    {
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        db::Database &main = *dati.Database2;
        // The rows that the import depends on, written from the VAT rate down to the article and
        // its code row COD_ALT 1, which Pulisci() later spares.
        main.ExecSQL(QStringLiteral(
            "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva', 22)"));
        main.ExecSQL(QStringLiteral(
            "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'R', 'Reparto', 1)"));
        // The supplier's LISTINO is 3, the same number that PreparedInserts writes into its sale
        // rows.
        main.ExecSQL(QStringLiteral(
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, LISTINO) VALUES (1, 'F1', 'F', 3)"));
        main.ExecSQL(QStringLiteral(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (1, 'A1', 'A', 1)"));
        main.ExecSQL(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR) VALUES (1, 1, 'BASE', 1)"));
        // The settings are changed in one edit and posted before any import. ALTERNATIVI starts at
        // 1000, away from the COD_ALT 1 of the base row.
        db::Dataset &punt = *dati.Puntatori;
        punt.Edit();
        punt.FieldByName(QStringLiteral("GestioneAvanzataListini")).SetValue(QStringLiteral("S"));
        punt.FieldByName(QStringLiteral("CollegaListini")).SetValue(QStringLiteral("S"));
        punt.FieldByName(QStringLiteral("CollegArticoli")).SetValue(QStringLiteral("S"));
        punt.FieldByName(QStringLiteral("ALTERNATIVI")).SetValue(1000);
        punt.Post();
        // Products are P1, P2 and so on, all of supplier F1, with cost 10 and sale price 15.
        for (int i = 1; i <= Products(); ++i) {
            masterdata::ProdottoCatalogo p;
            p.codice = QStringLiteral("P%1").arg(i);
            p.idVendor = QStringLiteral("F1");
            p.descrizione = QStringLiteral("PRODOTTO %1").arg(i);
            p.divisa = QStringLiteral("EUR");
            p.listino = 10;
            p.prezzo = 15;
            prodotti << p;
            // The EAN codes go to Database4, apart from the company's tables. Product 1 gets E1-0
            // and E1-1, which are found again through its code and supplier.
            for (int e = 0; e < 2; ++e)
                dati.Database4->ExecSQL(
                    QStringLiteral("INSERT INTO EANCODE (CODICE, EAN, IDVENDOR) VALUES (?, ?, 'F1')"),
                    {p.codice, QStringLiteral("E%1-%2").arg(i).arg(e)});
        }
        bench::RecomputeStatistics(*dati.Database2);
    }

    // Back to the article with its one code row.
    void Pulisci()
    {
        db::Database &main = *dati.Database2;
        // An import that failed halfway may leave its transaction open; it is undone first so that
        // the deletes do not become part of it.
        if (main.InTransaction()) main.Rollback();
        // Only the base code row survives, and all sale rows go. The counter in the settings is
        // not put back.
        main.ExecSQL(QStringLiteral("DELETE FROM LISTFOR WHERE COD_ALT <> 1"));
        main.ExecSQL(QStringLiteral("DELETE FROM LISTCLI"));
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void ImportaTutti(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        // The deletes are kept out of the measured time.
        state.PauseTiming();
        f.Pulisci();
        state.ResumeTiming();
        masterdata::ImportazioneArticolo importazione;
        importazione.daArticolo = true;
        // The article and the code row created by the fixture, both numbered 1.
        importazione.codArtScelto = 1;
        importazione.codAltScelto = 1;
        // The first product is passed as the chosen one along with the full list. constFirst()
        // needs a list that is not empty, which Products() ensures with at least 20.
        if (!importazione.Importa(f.prodotti.constFirst(), f.prodotti))
            state.SkipWithError(importazione.errore.toStdString().c_str());
    }
}

// The same writes through prepared statements, the EAN codes read from the catalogue as the
// import reads them.
void PreparedInserts(benchmark::State &state)
{
    Fixture &f = Shared();
    db::Database &main = *f.dati.Database2;
    const QDate oggi = QDate::currentDate();
    for (auto _ : state) {
        state.PauseTiming();
        f.Pulisci();
        state.ResumeTiming();
        // One transaction covers all products of an iteration: at full size 1,000 supplier codes,
        // 2,000 EAN codes and 1,000 sale rows. Preparing and committing are both timed.
        main.StartTransaction();
        // Nine values are bound; COD_ART and LOTTOMIN are written as 1 in the text. The same
        // statement serves supplier codes and EAN codes, so both loops must supply the values in
        // this column order.
        QSqlQuery codice = main.Prepare(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, ID_FOR, COD_FOR, COD_ART, LOTTOMIN, PREZZOIE, PREZZOIC, "
            "DIVISA, ULTVAR, TIPOCODICE, PERIFERICA) VALUES (?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery vendita = main.Prepare(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, ID_FOR, ULTVAR, PREZZOIE, PREZZOIC, DIVISA) "
            "VALUES (1, ?, 3, ?, ?, ?, ?, ?)"));
        QSqlQuery eans(f.dati.Database4->Connection());
        eans.prepare(QStringLiteral("SELECT EAN FROM EANCODE WHERE CODICE = ? AND IDVENDOR = ?"));
        for (const masterdata::ProdottoCatalogo &p : f.prodotti) {
            // Each code row asks the counter for its own number, so a product with two EAN codes
            // makes three calls.
            int codAlt = f.dati.Puntatore(QStringLiteral("alternativi"), QStringLiteral("W"));
            // The values are added by position, and executing the statement starts the positions
            // again for the next row. The price with VAT is the cost times 1.22, here 10 and
            // 12.20.
            for (const QVariant &v :
                 {QVariant(codAlt), QVariant(p.codice), QVariant(1), QVariant(p.listino),
                  QVariant(p.listino * 1.22), QVariant(p.divisa), QVariant(oggi),
                  QVariant(QStringLiteral("<Standard>")), QVariant(QStringLiteral("Manuale"))})
                codice.addBindValue(v);
            codice.exec();
            eans.addBindValue(p.codice);
            eans.addBindValue(p.idVendor);
            eans.exec();
            // The EAN codes are read to the end before the first of them is inserted.
            QStringList codici;
            while (eans.next())
                codici << eans.value(0).toString();
            for (const QString &ean : codici) {
                codAlt = f.dati.Puntatore(QStringLiteral("alternativi"), QStringLiteral("W"));
                // An EAN row has a null COD_FOR, bound as an integer without a value, and zero
                // prices.
                for (const QVariant &v :
                     {QVariant(codAlt), QVariant(ean), QVariant(QMetaType::fromType<int>()), QVariant(0.0),
                      QVariant(0.0), QVariant(p.divisa), QVariant(oggi), QVariant(QStringLiteral("EAN")),
                      QVariant(QStringLiteral("POS"))})
                    codice.addBindValue(v);
                codice.exec();
            }
            // By now codAlt holds the number of the last EAN row, or that of the supplier row if
            // the product has no EAN, and the sale row is tied to it. Its prices are 15 and 18.30.
            for (const QVariant &v : {QVariant(codAlt), QVariant(p.codice), QVariant(oggi),
                                      QVariant(p.prezzo), QVariant(p.prezzo * 1.22), QVariant(p.divisa)})
                vendita.addBindValue(v);
            vendita.exec();
        }
        main.Commit();
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Called by the library as results arrive. Failed runs and aggregates are left out, and a
    // later run of the same name replaces the earlier time.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const std::string &measured, const std::string &baseline, double goal)
    {
        // Tested before dividing: a missing or zero time means no line at all. The count() calls
        // come first because operator[] would add an empty entry.
        if (!times.count(measured) || !times.count(baseline) || times[baseline] <= 0) return;
        const double ratio = times[measured] / times[baseline];
        std::printf("import: %.2f times the baseline (goal: at most %.1f) %s\n", ratio, goal,
                    ratio <= goal ? "met" : "NOT MET");
    }
    std::map<std::string, double> times;
};

} // namespace

// The iteration count is fixed at three, so the untimed clean-up is also repeated a known number
// of times.
V2K_BENCHMARK(ImportaTutti).Unit(benchmark::kMillisecond).Iterations(3);
V2K_BENCHMARK(PreparedInserts).Unit(benchmark::kMillisecond).Iterations(3);

int main(int argc, char **argv)
{
    // Declared first in main, so that the folder exists before anything connects and outlasts the
    // application object.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Possible only after the runs, when the reporter has both times. The names must match the two
    // functions registered above.
    reporter.PrintRatio("ImportaTutti", "PreparedInserts", 1.5);
    benchmark::Shutdown();
    return 0;
}
