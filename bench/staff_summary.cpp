// "&Esegui" of the staff cost summary in cost mode over a year of 400,000 attendance rows of
// 300 workers and 40 rates: the balance brought forward and the period through
// service::CalcolaRiepilogo plus the first screen of the rows query, against the same three
// SELECTs through plain QSqlQuery with the sums made in C++. Both run in pairs, the first side
// alternating; the medians, their ratio and its goal (1.5) are reported.
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "service/Riepilogo.h"
#include "support/Pairs.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr double Goal = 1.5;
constexpr int Workers = 300;
constexpr int Rates = 40;

using bench::Quick;

int Rows()
{
    return Quick() ? 4000 : 400000;
}
int PairCount()
{
    return Quick() ? 1 : 5;
}

// Starting on 1 July leaves rows on both sides of the limit: January to June feed the balance
// brought forward, July to December the period. Both sides of the comparison take their dates from
// here.
service::ParametriRiepilogo Parametri()
{
    return {0, QString(), QStringLiteral("EUR"), QDate(2025, 7, 1), QDate(2025, 12, 31)};
}

struct Fixture {
    TDati dati;

    Fixture()
    {
        bench::Connect(dati);
        dati.OpenPuntatori();
        db::Database &main = *dati.Database2;
        main.ExecSQL(
            QStringLiteral("INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', "
                           "1, 2)"));
        // Rates of every type, a few not counted in the cost.
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO TARIFFE (COD_TAR, DESC_TAR, TIPO_TAR, VAL_TAR, DIV_TAR, F_PAGA, "
                           "F_COSTO, F_ATTIVITA) VALUES ('T' || :I, 'Tariffa ' || :I, MOD(:I, 5), 10, "
                           "'EUR', 'S', IIF(MOD(:I, 7) = 0, 'N', 'S'), 'N'); I = I + 1; END END")
                .arg(Rates));
        main.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                    "INSERT INTO PERSONALE (ID_CLI, NOMINATIVO, COD_TAR) VALUES ('M' || :I, "
                                    "'Dipendente ' || :I, 'T1'); I = I + 1; END END")
                         .arg(Workers));
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO PRESENZE (DATA, COD_CLI, COD_TAR, INIZIO, FINE, DIVISA, IMPORTO) "
                           "VALUES (DATEADD(MOD(:I, 365) DAY TO TIMESTAMP '2025-01-01 00:00:00'), "
                           "MOD(:I, %2) + 1, 'T' || (MOD(:I, %3) + 1), '08.00', '12.00', 'EUR', "
                           "MOD(:I, 90) + 10); I = I + 1; END END")
                .arg(Rows())
                .arg(Workers)
                .arg(Rates));
        bench::RecomputeStatistics(main);
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// Returns milliseconds. The fixture is fetched before the clock starts, so building it is never
// counted.
double EseguiMs()
{
    TDati &dati = Shared().dati;
    QElapsedTimer timer;
    timer.start();
    const service::ParametriRiepilogo p = Parametri();
    benchmark::DoNotOptimize(service::CalcolaRiepilogo(dati, p));
    // Filled by SqlRighe with the parameters its text needs, so the SQL must be requested before
    // the loop that binds them.
    QVariantMap valori;
    db::Query righe(dati.Database2);
    righe.SetSQL(service::SqlRighe(p, valori));
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        righe.ParamByName(it.key()).SetValue(it.value());
    righe.Open();
    // Reads at most 100 rows, the same limit as in RawMs, and stops earlier if the query has
    // fewer.
    for (int i = 0; i < 100 && !righe.Eof(); ++i)
        righe.Next();
    return double(timer.nsecsElapsed()) / 1e6;
}

double RawMs()
{
    TDati &dati = Shared().dati;
    QElapsedTimer timer;
    timer.start();
    // One read-only transaction holds all the reads. It ends after the return value has been
    // computed, so its closing is outside the time.
    db::Transaction reads(*dati.Database2, db::Database::Access::ReadOnly);
    // Maps each rate to its type and whether it counts in the cost. A code not found yields type 0
    // and false, and so adds nothing.
    QHash<QString, QPair<int, bool>> tariffe;
    QSqlQuery t = dati.Database2->Run(QStringLiteral("SELECT COD_TAR, TIPO_TAR, F_COSTO FROM TARIFFE"));
    while (t.next())
        tariffe.insert(t.value(0).toString(),
                       {t.value(1).toInt(), t.value(2).toString() == QLatin1String("S")});
    const service::ParametriRiepilogo p = Parametri();
    // The server groups by rate and currency, so at most 40 rows come back for each range, all
    // being in EUR. The upper limit is midnight of the last day, which still includes that day
    // because the rows carry no time.
    auto somma = [&](const QDate &dal, const QDate &al) {
        QSqlQuery q = dati.Database2->Run(
            QStringLiteral(
                "SELECT Cod_Tar, Divisa, SUM(Importo) FROM Presenze WHERE Cod_Cli > ? AND Data >= ? AND "
                "Data <= ? GROUP BY Cod_Tar, Divisa"),
            {0, QDateTime(dal, QTime(0, 0)), QDateTime(al, QTime(0, 0))});
        double totale = 0;
        while (q.next()) {
            const auto tariffa = tariffe.value(q.value(0).toString());
            // Only types 0 and 1 flagged for the cost are added: T1 counts, T2 is of type 2, and
            // T21 is of type 1 but not flagged.
            if (tariffa.second && tariffa.first < 2) totale += q.value(2).toDouble();
        }
        return totale;
    };
    // The first range stops the day before the period, on 30 June, so no day is summed twice.
    benchmark::DoNotOptimize(somma(QDate(1900, 1, 1), p.dal.addDays(-1)) + somma(p.dal, p.al));
    QSqlQuery righe = dati.Database2->Run(
        QStringLiteral(
            "SELECT * FROM Presenze WHERE Cod_Cli > ? AND Data >= ? AND Data <= ? ORDER BY Data, Serie"),
        {0, QDateTime(p.dal, QTime(0, 0)), QDateTime(p.al, QTime(0, 0))});
    for (int i = 0; i < 100 && righe.next(); ++i)
        benchmark::DoNotOptimize(righe.value(0));
    return double(timer.nsecsElapsed()) / 1e6;
}

void Esegui(benchmark::State &state)
{
    // Builds the tables before the first pair, whichever side opens it.
    Shared();
    bench::RunPairs(state, "esegui_ms", Goal, &EseguiMs, &RawMs);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Gui, [] {
        // One iteration is one pair. With manual time the library reports the time handed to it,
        // not its own measure of the whole iteration.
        bench::Register("StaffSummary", &Esegui)
            .UseManualTime()
            .Iterations(PairCount())
            .Unit(benchmark::kMillisecond);
    });
}
