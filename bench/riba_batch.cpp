// Putting 10,000 due dates among 200,000 into a bank batch (bookkeeping::RegistraDistinta),
// against 10,000 prepared "UPDATE ... WHERE SERIESCAD = ?" in one transaction (goal: at most
// 1.5x). V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "bookkeeping/Presentazioni.h"
#include "platform/db/Database.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;
int DueDates()
{
    return Quick() ? 2000 : 200000;
}
// One due date in twenty: 10,000 of 200,000, or 100 of 2,000 in quick mode.
int Selected()
{
    return DueDates() / 20;
}

// Holds the same selection in two forms: appunti for RegistraDistinta and keys for the plain
// updates, in the same order.
struct Fixture {
    TDati dati;
    QList<bookkeeping::Appunto> appunti; // as the list showed them
    QList<int> keys;

    Fixture()
    {
        Dati = &dati;
        bench::Connect(dati);
        dati.OpenPuntatori();
        db::Database &main = *dati.Database2;
        // Keys run from 1 to DueDates(), and DISTINTA starts at 0, the state that Reset brings
        // back.
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, RATA, DISTINTA, "
                           "TIPOSCADENZA) VALUES (:I + 1, 1, 1, 100, 0, 'Riba'); I = I + 1; END END")
                .arg(DueDates()));
        // Every twentieth due date, as a user's selection spread over the list.
        for (int i = 0; i < Selected(); ++i) {
            // Gives 1, 21, 41 and so on; the last is 199,981 in full size, still within the
            // inserted keys.
            keys << i * 20 + 1;
            // The type, the amount of 100 and the null date repeat what the insert above stored or
            // left unset.
            appunti << bookkeeping::Appunto{i * 20 + 1, QStringLiteral("Riba"), QDate(), 100,
                                            QStringLiteral("n. %1").arg(i * 20 + 1)};
        }
        bench::RecomputeStatistics(*dati.Database2);
    }
    // Takes the selected rows out of the batch again. Without it, from the second iteration on,
    // the updates would meet rows that already hold the batch's values. The condition limits the
    // work to rows a previous run changed.
    void Reset()
    {
        dati.Database2->ExecSQL(QStringLiteral(
            "UPDATE SCADENZE SET DISTINTA = 0, BANCA = NULL, DATAPRESENTAZIONE = NULL WHERE DISTINTA <> 0"));
    }
};

// The archive is filled on the first call only. Both benchmarks then change the same rows, which
// is why each iteration starts with Reset.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void RegistraDistinta(benchmark::State &state)
{
    Fixture &fixture = Shared();
    for (auto _ : state) {
        // Reset writes to the same table, so its time must stay out of the figure.
        state.PauseTiming();
        fixture.Reset();
        state.ResumeTiming();
        // The batch values 7, 701 and 4 May 2026 are the ones PreparedUpdates binds; change them
        // in both places.
        bookkeeping::RegistraDistinta(*fixture.dati.Database2, {7, 701, QDate(2026, 5, 4)}, fixture.appunti);
    }
    state.SetItemsProcessed(state.iterations() * Selected());
}

void PreparedUpdates(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Reset();
        state.ResumeTiming();
        main.StartTransaction();
        {
            // The inner block destroys the statement before the commit.
            QSqlQuery update = main.Prepare(QStringLiteral(
                "UPDATE SCADENZE SET DISTINTA = ?, DATAPRESENTAZIONE = ?, BANCA = ? WHERE SERIESCAD = ?"));
            const QDateTime data(QDate(2026, 5, 4), QTime(0, 0));
            for (int key : fixture.keys) {
                update.bindValue(0, 7);
                update.bindValue(1, data);
                update.bindValue(2, 701);
                update.bindValue(3, key);
                // A failed update leaves the function before Commit, so a partial batch is never
                // timed as a full one.
                if (!update.exec()) throw db::ServerError(update.lastError());
            }
        }
        main.Commit();
    }
    state.SetItemsProcessed(state.iterations() * Selected());
}

} // namespace

// Five iterations, each from a reset archive, and the reported time is their average.
V2K_BENCHMARK(RegistraDistinta).Unit(benchmark::kMillisecond).Iterations(5);
V2K_BENCHMARK(PreparedUpdates).Unit(benchmark::kMillisecond).Iterations(5);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application and the fixture exist, so that data files go to the temporary
    // directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
