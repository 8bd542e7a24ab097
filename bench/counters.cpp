// Counters and stock on an embedded company, through the shared data module:
// - taking a named counter with TDati::Puntatore, against a bare prepared
//   "UPDATE PUNTATORI ... RETURNING" in a transaction of its own (goal: at most 1.3x);
// - the stock procedure GIACENZA for an article with many movements, against one with ten
//   (goal: at most 2x: the stock comes from GIACENZE, not from summing the movements).
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;
int Takes()
{
    return Quick() ? 100 : 10000;
}
int ManyMovements()
{
    return Quick() ? 1000 : 100000;
}
constexpr int FewMovements = 10;
constexpr int BusyArticle = 1, QuietArticle = 2;

struct Fixture {
    TDati dati;

    Fixture()
    {
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        db::Database &main = *dati.Database2;
        main.ExecSQL(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)"));
        main.ExecSQL(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('ACQ', 'Acquisto', 1)"));
        AddMovements(BusyArticle, ManyMovements(), 1);
        AddMovements(QuietArticle, FewMovements, ManyMovements() + 1);
        bench::RecomputeStatistics(*dati.Database2);
    }

    void AddMovements(int article, int count, int firstKey)
    {
        // Numbers written into the block: its own variables use the ":name" form.
        dati.Database2->ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA) VALUES (%2 + :I, %2 + :I, %3, "
                "IIF(MOD(:I, 3) = 0, 'VEN', 'ACQ'), MOD(:I, 4) + 1, 2, 1.5, 0, 0, 'S'); "
                "I = I + 1; END END")
                .arg(count)
                .arg(firstKey)
                .arg(article));
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void Puntatore(benchmark::State &state)
{
    TDati &dati = Shared().dati;
    for (auto _ : state)
        benchmark::DoNotOptimize(dati.Puntatore(QStringLiteral("articoli"), QStringLiteral("W")));
    state.SetItemsProcessed(state.iterations());
}

void BareUpdateReturning(benchmark::State &state)
{
    db::Database &system = *Shared().dati.Database1;
    const QString update =
        QStringLiteral("UPDATE PUNTATORI SET SERIEMAG = COALESCE(SERIEMAG, 0) + 1 RETURNING SERIEMAG");
    for (auto _ : state) {
        system.StartTransaction();
        benchmark::DoNotOptimize(system.SelectValue(update).toInt());
        system.Commit();
    }
    state.SetItemsProcessed(state.iterations());
}

void Giacenza(benchmark::State &state, int article)
{
    db::StoredProc &giacenza = *Shared().dati.StoredProc2;
    for (auto _ : state) {
        giacenza.Input(0).SetAsInteger(article);
        giacenza.ExecProc();
        benchmark::DoNotOptimize(giacenza.ParamByName(QStringLiteral("GIACENZA")).AsFloat());
    }
}

} // namespace

V2K_BENCHMARK(Puntatore).Iterations(Takes()).Unit(benchmark::kMicrosecond);
V2K_BENCHMARK(BareUpdateReturning).Iterations(Takes()).Unit(benchmark::kMicrosecond);
V2K_BENCHMARK_CAPTURE(Giacenza, many_movements, BusyArticle).Unit(benchmark::kMicrosecond);
V2K_BENCHMARK_CAPTURE(Giacenza, ten_movements, QuietArticle).Unit(benchmark::kMicrosecond);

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
