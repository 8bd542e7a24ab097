// "&Calcola" of the stock value (warehouse::CalcolaValore, "Giacenza corrente", "Lifo") over
// 20,000 articles with 1,000,000 movement lines, against a plain loop making the same GIACENZA and
// ACQUISTI calls and the same prepared Local inserts in one local transaction (goal: at most
// 1.5x). V2K_BENCH_QUICK=1 shrinks the archive so that CI only exercises the code.

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "support/Bench.h"
#include "warehouse/ValoreMagazzino.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;

// Articles and lines shrink together, so an article has 50 movement lines at either size.
int Articoli()
{
    return Quick() ? 200 : 20000;
}
int Righe()
{
    return Quick() ? 10000 : 1000000;
}

struct Fixture {
    TDati dati;
    QList<warehouse::ArticoloValore> articoli;

    Fixture()
    {
        // Code that reaches the data module through the global pointer must find this one, so it
        // is set before connecting.
        Dati = &dati;
        bench::Connect(dati);
        dati.OpenPuntatori();
        db::Database &main = *dati.Database2;
        bench::ExecAll(
            main, {"INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                   "UPDATE PUNTATORI SET DIVISA = 'EUR', DIVISA2 = 'EUR'",
                   "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('ACQ', 'Acquisto', 1)",
                   "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)"});
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'A' || "
                           ":I, 'Articolo ' || :I, 0); I = I + 1; END END")
                .arg(Articoli()));
        // Document D + 1 is dated D days before 17 June 2026, the valuation date in Parametri, so
        // none of the 400 falls after it.
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE D INTEGER = 0; BEGIN WHILE (D < 400) DO BEGIN "
                           "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, DATADOC) VALUES "
                           "(:D + 1, :D + 1, 'Fornitori', DATEADD(-:D DAY TO TIMESTAMP '2026-06-17 00:00')); "
                           "D = D + 1; END END"));
        // Two purchases of each three lines; the third a sale: every article ends in stock.
        const int blocco = 50000;
        // Each statement inserts the half-open range from inizio up to the next block, and
        // std::min cuts the last one: twenty blocks in a full run, a single one of 10,000 lines in
        // a quick run. As 7 shares no factor with the number of articles, the lines spread evenly
        // over them. R = 3 gives article 22 a purchase of 4 at price 5. Its quantity is 4 on all
        // 50 lines, 33 purchases and 17 sales, which leaves 64.
        for (int inizio = 0; inizio < Righe(); inizio += blocco)
            main.ExecSQL(
                QStringLiteral(
                    "EXECUTE BLOCK AS DECLARE R INTEGER = %1; BEGIN WHILE (R < %2) DO BEGIN "
                    "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, "
                    "MAGAZZINO, COLLI, CONFEZIONE, CALCOLA, UNITARIOIE, DIVISA) VALUES (:R + 1, "
                    "MOD(:R, 400) + 1, MOD(:R * 7, %3) + 1, IIF(MOD(:R, 3) = 2, 'VEN', 'ACQ'), 1, 1, "
                    "MOD(:R, 5) + 1, 'S', MOD(:R, 11) + 2, 'EUR'); R = R + 1; END END")
                    .arg(inizio)
                    .arg(std::min(inizio + blocco, Righe()))
                    .arg(Articoli()));
        bench::RecomputeStatistics(main);
        // Repeats the codes and texts inserted into ARTICOLI above, so the list matches the table
        // without a query. The values are positional and follow the field order of ArticoloValore.
        for (int i = 1; i <= Articoli(); ++i)
            articoli << warehouse::ArticoloValore{i, QStringLiteral("A%1").arg(i),
                                                  QStringLiteral("Articolo %1").arg(i), 0, 1};
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Shared by both benchmarks, so that they value the stock at the same date.
warehouse::ParametriValore Parametri()
{
    warehouse::ParametriValore p;
    p.data = QDate(2026, 6, 17);
    p.oggi = p.data;
    p.divisa = p.divisa2 = QStringLiteral("EUR");
    p.formatoEdit = QStringLiteral("########0.00");
    return p;
}

void Calcola(benchmark::State &state)
{
    Fixture &fixture = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(warehouse::CalcolaValore(fixture.dati, fixture.articoli, Parametri()));
    // Counts articles, not movement lines, so the reported rate is articles valued per second.
    state.SetItemsProcessed(state.iterations() * Articoli());
}

// The same stock and LIFO calls, read in one read-only transaction, and the same inserts.
void RawLoop(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    db::Database &local = *fixture.dati.Database3;
    const QDate data = Parametri().data;
    for (auto _ : state) {
        double totale = 0;
        db::Transaction lettura(main, db::Database::Access::ReadOnly);
        // Both calls are prepared once per pass and executed again for each article, so preparing
        // them hardly weighs on the total.
        QSqlQuery giacenza = main.Prepare(QStringLiteral("execute procedure GIACENZA(?)"));
        QSqlQuery acquisti = main.Prepare(QStringLiteral("execute procedure ACQUISTI(?, ?, ?)"));
        db::Transaction scrittura(local);
        // Emptied in the same transaction as the inserts, so every pass starts from an empty table
        // and ends with the same rows.
        local.ExecSQL(QStringLiteral("delete from Carrello"));
        QSqlQuery inserisci = local.Prepare(QStringLiteral(
            "insert into Carrello (CodiceArticolo, Id_Art, Descriz, Confezione, Quantita, UnitarioIE, "
            "UnitarioIC, TipoDoc) values (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const warehouse::ArticoloValore &a : fixture.articoli) {
            bench::Exec(giacenza, {a.codArt});
            const double q = giacenza.next() ? giacenza.value(0).toDouble() : 0;
            // Ends the result set before the statement is executed again for the next article.
            giacenza.finish();
            // An article without stock needs no cost, which saves the ACQUISTI call. Negative
            // stock does go on to that call and is dropped by the test before the insert.
            if (q == 0) continue;
            bench::Exec(acquisti, {a.codArt, q, data});
            double c = 0;
            // The unit cost is column 0 divided by column 5, without its sign: 320 and 64 would
            // give 5. With no row or a zero divisor it stays 0, and the article is then not
            // inserted.
            if (acquisti.next() && acquisti.value(5).toDouble() != 0)
                c = std::abs(acquisti.value(0).toDouble() / acquisti.value(5).toDouble());
            acquisti.finish();
            if (q > 0 && c > 0) {
                // The cost goes into both UnitarioIE and UnitarioIC, Id_Art is left empty and the
                // article's own idArt is bound to TipoDoc, the last placeholder.
                bench::Exec(inserisci, {a.codArt, QString(), a.descriz, a.confezione, q, c, c, a.idArt});
                totale += q * c;
            }
        }
        // The insert statement is released before the commit. Without that commit the pass would
        // not include the cost of making the rows permanent.
        inserisci.finish();
        scrittura.Commit();
        benchmark::DoNotOptimize(totale);
    }
    state.SetItemsProcessed(state.iterations() * Articoli());
}

} // namespace

// One iteration is already a pass over all the articles, so the time shown is that of a single
// complete calculation.
V2K_BENCHMARK(Calcola).Unit(benchmark::kMillisecond).Iterations(1);
V2K_BENCHMARK(RawLoop).Unit(benchmark::kMillisecond).Iterations(1);

// Prints only the two times; the ratio to hold against the goal is Calcola divided by RawLoop.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
