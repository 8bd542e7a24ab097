// The maintenance checks on an embedded company of 10,000 articles and 200,000 movements in
// three deposits:
// - the stock check and the stock rebuild, each against one grouped statement that gives the
//   same figures (goal: at most 2x each);
// - the link check, against its count statements run alone (goal: at most 1.5x).
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "shell/LinkCheck.h"
#include "shell/StockCheck.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;
int Articles()
{
    return Quick() ? 200 : 10000;
}
int Movements()
{
    return Quick() ? 4000 : 200000;
}

// The calculated stock of every article and deposit in one pass over the movements.
const char *const GroupedStock =
    "SELECT D.ART, D.DEP, SUM(D.Q) FROM ("
    " SELECT M.CodiceArticolo AS ART, COALESCE(M.Magazzino, 0) AS DEP,"
    "  (COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)"
    "   + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0)) * C.moltiplicatore AS Q"
    "  FROM MAGAZZINO M JOIN CODMAG C ON C.id_mag = M.id_mag"
    "  WHERE M.Calcola = 'S' AND C.moltiplicatore IS NOT NULL"
    " UNION ALL"
    " SELECT M.CodiceArticolo, M.Corrispondente,"
    "  -(COALESCE(M.colli, 0) * COALESCE(M.confezione, 0)"
    "    + COALESCE(M.colliomaggio, 0) * COALESCE(M.confezioneomaggio, 0)) * C.moltiplicatore"
    "  FROM MAGAZZINO M JOIN CODMAG C ON C.id_mag = M.id_mag"
    "  WHERE M.Calcola = 'S' AND C.moltiplicatore IS NOT NULL AND M.Corrispondente <> 0"
    "  AND M.Corrispondente <> COALESCE(M.Magazzino, 0)) D"
    " JOIN DEPOSITI P ON P.num_mag = D.DEP"
    " JOIN ARTICOLI A ON A.cod_art = D.ART"
    " GROUP BY D.ART, D.DEP";

struct Fixture {
    TDati dati;

    Fixture()
    {
        dati.Connect(TDati::CompanyAliases{});
        db::Database &main = *dati.Database2;
        main.ExecSQL(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)"));
        main.ExecSQL(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('ACQ', 'Acquisto', 1)"));
        for (int deposit : {1, 2, 3})
            main.ExecSQL(QStringLiteral("INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (?, ?)"),
                         {deposit, QStringLiteral("Dep%1").arg(deposit)});
        // Numbers written into the blocks: their own variables use the ":name" form.
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO ARTICOLI (COD_ART, ID_ART) VALUES (:I, 'A' || :I); I = I + 1; "
                           "END END")
                .arg(Articles()));
        // The stock table is filled once afterwards, not by the triggers row by row.
        main.StartTransaction();
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS BEGIN "
                           "RDB$SET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS', '1'); END"));
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, "
                           "ID_MAG, MAGAZZINO, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA) "
                           "VALUES (:I + 1, :I + 1, MOD(:I, %2) + 1, 0, IIF(MOD(:I, 3) = 0, 'VEN', 'ACQ'), "
                           "MOD(:I / 7, 3) + 1, 2, 1.5, 0, 0, 'S'); I = I + 1; END END")
                .arg(Movements())
                .arg(Articles()));
        main.Commit();
        shell::VerificaGiacenze(dati, true);
        bench::RecomputeStatistics(*dati.Database2);
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void StockCheck(benchmark::State &state)
{
    TDati &dati = Shared().dati;
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::VerificaGiacenze(dati, false).errors);
}

void StockRebuild(benchmark::State &state)
{
    TDati &dati = Shared().dati;
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::VerificaGiacenze(dati, true).articles);
}

void GroupedStatement(benchmark::State &state)
{
    db::Database &main = *Shared().dati.Database2;
    for (auto _ : state) {
        // Its reads in one read-only transaction, as a driver loop runs them.
        db::Transaction reads(main, db::Database::Access::ReadOnly);
        QSqlQuery rows = main.Run(QString::fromLatin1(GroupedStock));
        double total = 0;
        while (rows.next())
            total += rows.value(2).toDouble();
        benchmark::DoNotOptimize(total);
    }
}

void LinkCheck(benchmark::State &state)
{
    TDati &dati = Shared().dati;
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::VerificaCollegamenti(dati, false).brokenPairs);
}

void LinkCountsAlone(benchmark::State &state)
{
    db::Database &main = *Shared().dati.Database2;
    for (auto _ : state) {
        // Its reads in one read-only transaction, as a driver loop runs them.
        db::Transaction reads(main, db::Database::Access::ReadOnly);
        int total = 0;
        for (const shell::LinkCheckRow &row : shell::LinkCheckRows()) {
            total += main.SelectValue(row.count + QLatin1Char('\n') + row.condition).toInt();
            total += main.SelectValue(row.count).toInt();
        }
        QSqlQuery pairs = main.Run(shell::BrokenPairsSql());
        while (pairs.next())
            ++total;
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

V2K_BENCHMARK(StockCheck).Iterations(3).Unit(benchmark::kMillisecond);
V2K_BENCHMARK(StockRebuild).Iterations(3).Unit(benchmark::kMillisecond);
V2K_BENCHMARK(GroupedStatement).Iterations(3).Unit(benchmark::kMillisecond);
V2K_BENCHMARK(LinkCheck).Iterations(5).Unit(benchmark::kMillisecond);
V2K_BENCHMARK(LinkCountsAlone).Iterations(5).Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The company lives in a data folder of its own, removed at the end.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
