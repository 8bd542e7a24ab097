// "Impostazione Sottoscorta" (warehouse::ImpostaScorte) over 20,000 articles with 1,000,000 sale
// lines, against a plain loop of prepared statements running the same weekly-sales query and the
// same per-article UPDATE with its commit (goal: at most 1.5x). V2K_BENCH_QUICK=1 shrinks the
// archive so that CI only exercises the code.

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "support/Bench.h"
#include "warehouse/LavoriMagazzino.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;

// Articles get the codes 1 to this count, both in the table and in the fixture's list. The
// benchmarks also use it as their item count.
int Articoli()
{
    return Quick() ? 200 : 20000;
}
// Fifty lines per article in both sizes: 1,000,000 / 20,000 and 10,000 / 200.
int Righe()
{
    return Quick() ? 10000 : 1000000;
}

// A fixed day keeps the week window on the same documents whenever the benchmark runs. It has to
// agree with the timestamp literal in the FATTURE insert below; changing one alone moves the
// window away from the documents.
const QDate Oggi(2026, 6, 17);

struct Fixture {
    TDati dati;
    QList<int> articoli;

    Fixture()
    {
        Dati = &dati;
        bench::Connect(dati);
        dati.OpenPuntatori();
        db::Database &main = *dati.Database2;
        // The multiplier is -1, and the plain query turns its sum round with *-1.
        main.ExecSQL(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)"));
        // The loop runs inside the server as one statement, which avoids a round trip per article.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (:I, :I, 'Articolo ' || :I); "
                "I = I + 1; END END")
                .arg(Articoli()));
        // One document a day over the 400 days before today, its lines spread over the articles.
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE D INTEGER = 0; BEGIN WHILE (D < 400) DO BEGIN "
                           "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, DATADOC) VALUES "
                           "(:D + 1, :D + 1, 'Clienti', DATEADD(-:D DAY TO TIMESTAMP '2026-06-17 00:00')); "
                           "D = D + 1; END END"));
        // Each block covers R from inizio up to, but not including, the next start, so blocks meet
        // without gaps or repeats: 20 statements in full size, one ending at 10,000 in quick mode.
        // R = 12 goes to document 13, article 85 (12 * 7 + 1), quantity 3. The step 7 shares no
        // factor with 200 or 20,000, so every article gets its fifty lines.
        const int blocco = 50000;
        for (int inizio = 0; inizio < Righe(); inizio += blocco)
            main.ExecSQL(
                QStringLiteral("EXECUTE BLOCK AS DECLARE R INTEGER = %1; BEGIN WHILE (R < %2) DO BEGIN "
                               "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, "
                               "MAGAZZINO, COLLI, CONFEZIONE, CALCOLA, UNITARIOIE) VALUES (:R + 1, "
                               "MOD(:R, 400) + 1, MOD(:R * 7, %3) + 1, 'VEN', 1, 1, MOD(:R, 5) + 1, 'S', "
                               "2); R = R + 1; END END")
                    .arg(inizio)
                    .arg(std::min(inizio + blocco, Righe()))
                    .arg(Articoli()));
        // Has to follow the bulk inserts, so that it works on the filled tables.
        bench::RecomputeStatistics(main);
        for (int i = 1; i <= Articoli(); ++i)
            articoli << i;
    }
};

// Built on the first call, by whichever benchmark runs first, and then kept for the other. That
// call comes after main has set up the application and the data directory.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Both benchmarks take their settings from here, so they work on the same weeks.
warehouse::ParametriScorta Parametri()
{
    warehouse::ParametriScorta p;
    p.settimane = 4;
    p.compresaUltima = false;
    p.tutti = true;
    p.oggi = Oggi;
    return p;
}

void ImpostaScorte(benchmark::State &state)
{
    // Fetched before the loop, so filling the archive is not timed.
    Fixture &fixture = Shared();
    for (auto _ : state)
        warehouse::ImpostaScorte(*fixture.dati.Database2, fixture.articoli, Parametri());
    state.SetItemsProcessed(state.iterations() * Articoli());
}

// The same weekly-sales query and UPDATE per article, prepared once, each UPDATE committed.
void PreparedStatements(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    // The bounds are compared with anno * 100 + rif, so 2025 with 52 gives 202552, which sorts
    // before 202601: a window may cross the new year.
    const warehouse::FinestraSettimane finestra = warehouse::Finestra(main, Parametri());
    const QDateTime oggi(Oggi, QTime(0, 0));
    for (auto _ : state) {
        QSqlQuery venduto = main.Prepare(QStringLiteral("select sum(quantita)*-1 from settmov(?) "
                                                        "where anno>0 and anno*100+rif between ? and ?"));
        for (int articolo : fixture.articoli) {
            venduto.bindValue(0, articolo);
            venduto.bindValue(1, finestra.inferiore);
            venduto.bindValue(2, finestra.superiore);
            if (!venduto.exec()) throw db::ServerError(venduto.lastError());
            const double somma = venduto.next() ? venduto.value(0).toDouble() : 0;
            // Closes the result before the write transaction starts and leaves the statement ready
            // for the next article.
            venduto.finish();
            main.StartTransaction();
            QSqlQuery aggiorna = main.Prepare(QStringLiteral(
                "UPDATE ARTICOLI SET SCORTAMIN = ?, ULT_VAR = ?, ULT_TX = NULL WHERE COD_ART = ?"));
            bench::Exec(aggiorna, {somma, oggi, articolo});
            aggiorna.finish();
            main.Commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * Articoli());
}

} // namespace

// One pass already goes through all the articles, so the count is fixed instead of left to the
// library.
V2K_BENCHMARK(ImpostaScorte).Unit(benchmark::kMillisecond).Iterations(1);
V2K_BENCHMARK(PreparedStatements).Unit(benchmark::kMillisecond).Iterations(1);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Has to be set before anything looks up the data directory. Files written there land in the
    // temporary directory, not in the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
