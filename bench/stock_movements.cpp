// The movements page of the article stock window (one row per causale over the article's
// movements, with the calculated columns of every row) against the same grouped SELECT on
// MAGAZZINO run raw through a plain QSqlQuery (goal: at most 1.5x); for information also the whole
// opening, with the purchase costs it reads first (ACQUISTI). One
// article with 100,000 movements over 30 causali in 10,000 documents; V2K_BENCH_QUICK=1 shrinks
// the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"
#include "warehouse/Giacenze.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;
namespace giacenze = warehouse::giacenze;

// With kLines lines each this gives 100,000 movements, or 1,000 in a quick run. Both sizes reach
// all 30 causali, which the row checks in the benchmarks depend on.
int Documents()
{
    return Quick() ? 100 : 10000;
}
constexpr int kLines = 10;
// Used both as the modulus that spreads the movements and as the row count the benchmarks expect,
// so the two stay in step.
constexpr int kCausali = 30;

struct Fixture {
    TDati dati;

    // The currency, the article and the causali go in first, then each document followed by its
    // lines, so a movement names only an article, a causale and a document that are already there.
    Fixture()
    {
        bench::OpenCompany(dati);
        db::Database &main = *dati.Database2;
        // Works whether or not the company already has a EUR row; a plain insert would collide
        // with an existing key.
        main.ExecSQL(QStringLiteral("UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) "
                                    "VALUES ('EUR', 'Euro', 1, 2)"));
        main.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET DIVISA = 'EUR'"));
        main.ExecSQL(
            QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Articolo')"));
        // Even causali load (purchases), odd ones unload (sales).
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE C INTEGER = 0; BEGIN WHILE (C < %1) DO BEGIN "
                           "INSERT INTO CODMAG (ID_MAG, DES_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('C' || :C, "
                           "'Causale ' || :C, CASE WHEN MOD(:C, 2) = 0 THEN 'Acquisto' ELSE 'Vendita' END, "
                           "CASE WHEN MOD(:C, 2) = 0 THEN 1 ELSE -1 END); C = C + 1; END END")
                .arg(kCausali));
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE D INTEGER = 1; DECLARE L INTEGER; BEGIN WHILE (D <= %1) DO BEGIN "
                "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (:D, 'EUR', 'Documento', "
                "DATEADD(MOD(:D, 365) DAY TO TIMESTAMP '2026-01-01 00:00')); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, TIPODOC, NUMDOC, "
                "DATADOC) VALUES (:D, :D, 'Clienti', 1, 'FT', 'Fattura', :D, DATEADD(MOD(:D, 365) DAY TO "
                "DATE "
                "'2026-01-01')); "
                "L = 0; WHILE (L < %2) DO BEGIN "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
                "MAGAZZINO, "
                "COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, DIVISA, UNITARIOIE, SC1, SC2, "
                "SC3, "
                "SC4, VALOREOMAGGIOIE) VALUES (:D * %2 + :L, :D, 1, 1, 'C' || MOD(:D * %2 + :L, %3), 1, 1 + "
                "MOD(:L, 3), 2, 0, 0, 'S', 'EUR', 10 + :L, 0, 0, 0, 0, 0); "
                "L = L + 1; END D = D + 1; END END")
                .arg(Documents())
                .arg(kLines)
                .arg(kCausali));
        // Runs after the bulk inserts so that the statistics describe the filled tables, for the
        // dataset's query and the raw one alike.
        bench::RecomputeStatistics(main);
    }
};

// Built on the first call, which must come after main has set XDG_DATA_HOME and created the
// application; a plain global would be built before both. The benchmarks call it ahead of their
// loops, so filling the company is not timed.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// The page's grouped query through the dataset, every row with its calculated columns; with
// `costi` also the purchase costs that each opening reads first (ACQUISTI over the article's
// purchases, and its stock).
void Pagina(benchmark::State &state, bool conCosti)
{
    Fixture &fixture = Shared();
    db::Query query(fixture.dati.Database2);
    query.AddCalcField(QStringLiteral("Media"), db::FieldType::Float);
    query.AddCalcField(QStringLiteral("Lifo"), db::FieldType::Float);
    // Read once outside the timing, so that PaginaMovimenti has costs to calculate with but does
    // not pay for reading them.
    giacenze::Costi costi =
        giacenze::LeggiCosti(*fixture.dati.Database2, 1, fixture.dati.Giacenza(1), QDate(2026, 12, 31));
    // Captures costi by reference: when the timed loop assigns new costs, the rows calculated
    // afterwards use them without the handler being set again.
    query.OnCalcFields = [&costi](db::Dataset &d) {
        const giacenze::Prezzi p =
            giacenze::CalcolaPrezzi(d.FieldByName(QStringLiteral("CAUSALE")).AsString(),
                                    d.FieldByName(QStringLiteral("VALORE")).AsFloat(),
                                    d.FieldByName(QStringLiteral("QUANTITA")).AsFloat(), costi);
        // A price that CalcolaPrezzi leaves out becomes an empty value in the field, not a zero
        // that would pass for a real price.
        d.FieldByName(QStringLiteral("Media")).SetValue(p.media ? QVariant(*p.media) : QVariant());
        d.FieldByName(QStringLiteral("Lifo")).SetValue(p.lifo ? QVariant(*p.lifo) : QVariant());
    };
    for (auto _ : state) {
        if (conCosti)
            costi = giacenze::LeggiCosti(*fixture.dati.Database2, 1, fixture.dati.Giacenza(1),
                                         QDate(2026, 12, 31));
        // Closing and setting the SQL again makes each pass a complete opening instead of a second
        // walk over rows already fetched. The parameter is set after the text that names it.
        query.Close();
        query.SetSQL(giacenze::SqlMovimenti(giacenze::Modo{}, false));
        query.ParamByName(QStringLiteral("Articolo")).SetValue(1);
        query.Open();
        int righe = 0;
        // Walks to the end and reads a calculated field on every row, so fetching and calculating
        // both fall inside the timing; DoNotOptimize keeps the compiler from dropping the unused
        // result.
        for (query.First(); !query.Eof(); query.Next(), ++righe)
            benchmark::DoNotOptimize(query.FieldByName(QStringLiteral("Lifo")).AsFloat());
        // Grouping one article's movements by causale must give one row for each of the 30; any
        // other count marks the run as failed, so a time over the wrong data is not taken for a
        // result.
        if (righe != kCausali) state.SkipWithError("wrong number of causali");
    }
}

void PaginaMovimenti(benchmark::State &state)
{
    Pagina(state, false);
}

void AperturaConCosti(benchmark::State &state)
{
    Pagina(state, true);
}

// The baseline: the same grouping read straight from the driver, with no dataset, field objects or
// calculated columns.
void SelectGrezza(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    for (auto _ : state) {
        // Opened inside the loop, so each pass pays for its own transaction. The query is declared
        // after it and is therefore destroyed before it.
        db::Transaction reads(main, db::Database::Access::ReadOnly);
        QSqlQuery q = main.Run(
            QStringLiteral(
                "select sum((m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio)*c.moltiplicatore),"
                "sum((((((((m.colli*m.confezione*m.unitarioie)*(1-m.sc1/100))*(1-m.sc2/100))*"
                "(1-m.sc3/100))*(1-m.sc4/100))-m.valoreomaggioie)*c.moltiplicatore)),count(m.seriemag),"
                "c.des_mag,c.id_mag,c.causale from magazzino m join codmag c on c.id_mag=m.id_mag "
                "where m.codicearticolo=? group by c.des_mag,c.id_mag,c.causale"),
            {1});
        int righe = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(1).toDouble());
            ++righe;
        }
        if (righe != kCausali) state.SkipWithError("wrong number of causali");
    }
}

} // namespace

V2K_BENCHMARK(PaginaMovimenti).Unit(benchmark::kMillisecond).Iterations(10);
V2K_BENCHMARK(SelectGrezza).Unit(benchmark::kMillisecond).Iterations(10);
V2K_BENCHMARK(AperturaConCosti).Unit(benchmark::kMillisecond).Iterations(10);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before anything opens a database, so the company is created in the temporary folder and
    // not in the user's own data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The two names must match the registered benchmarks, since the measured times are looked up
    // by them.
    reporter.PrintRatio("movements page", "PaginaMovimenti", "SelectGrezza", 1.5);
    // For information: the whole opening, with the purchase costs the window reads once for it.
    if (reporter.times.count("AperturaConCosti") && reporter.times["SelectGrezza"] > 0)
        std::printf("opening with the costs: %.2f times the baseline (no goal)\n",
                    reporter.times["AperturaConCosti"] / reporter.times["SelectGrezza"]);
    benchmark::Shutdown();
    return 0;
}
