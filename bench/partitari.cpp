// Loading the ledger of one account (bookkeeping::Partitario: the lines of the period with their
// calculated fields, read to the last, and both balances from SCHEDA) against a plain
// forward-only QSqlQuery of the same SELECT plus one raw sum of both balances over PRIMANOTA and
// DIVISE (goal: at most 1.5x). 20,000 lines of the account among 1,000,000 journal lines;
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "bookkeeping/Partitari.h"
#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;
// Registrations of two lines each; the first line goes to one of 25 customers in turn.
int Registrazioni()
{
    // 500,000 registrations make 1,000,000 journal lines, and every 25th goes to the measured
    // customer, which gives 20,000. The quick run has 10,000 and 200.
    return Quick() ? 5000 : 500000;
}
// The customers get COD_SUB 10 to 34. Both benchmarks read 10, the registrations whose number
// divides by 25.
constexpr int kClienti = 25;

// Dates run over 1,100 days from 2024-01-01. For customer 10 they step by 25 days: offsets 0 to
// 175 fall before this start and feed the opening balance, 200 to 1075 fall inside the period.
const QDate kDal(2024, 7, 1);
const QDate kAl(2026, 12, 31);

struct Fixture {
    TDati dati;

    Fixture()
    {
        // Set before the calls below, so the global already points to this object if they read it.
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        db::Database &main = *dati.Database2;
        // Two currencies with different rates make the conversion matter: 100 USD count as 80.
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR'",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('USD', 'Dollaro', 0.8, 2)",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, 'Crediti v/clienti', "
                 "'Clienti', 'Patrimoniale')",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        // The UPDATE went past the open dataset, which has to read its row again to show EUR.
        dati.Puntatori->Refresh();
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE D INTEGER = 0; BEGIN WHILE (D < %1) DO BEGIN "
                "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (:D, "
                "CASE WHEN MOD(:D, 7) = 0 THEN 'USD' ELSE 'EUR' END, 'Generico', "
                "DATEADD(MOD(:D, 1100) DAY TO DATE '2024-01-01')); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                "DESCRIZIONE, "
                "DARE, AVERE) VALUES (:D * 2, :D, 1, 10 + MOD(:D, %2), 'D', 100, 'Fattura', 100, 0); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                "DESCRIZIONE, "
                "DARE, AVERE) VALUES (:D * 2 + 1, :D, 3, 301, 'A', 100, 'Fattura', 0, 100); "
                "D = D + 1; END END")
                .arg(Registrazioni())
                .arg(kClienti));
        // Firebird does not refresh index selectivity by itself after a bulk insert, and the plans
        // of both benchmarks depend on it.
        bench::RecomputeStatistics(*dati.Database2);
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void CaricaPartitario(benchmark::State &state)
{
    Fixture &fixture = Shared();
    // Declared before conto, which works on them, so they are destroyed after it.
    db::Query righe(fixture.dati.Database2), scadenze(fixture.dati.Database2);
    bookkeeping::Partitario conto(fixture.dati, righe, scadenze);
    bookkeeping::CriteriPartitario criteri;
    criteri.codMas = 1;
    criteri.codSub = 10;
    criteri.dal = kDal;
    criteri.al = kAl;
    criteri.divisa = QStringLiteral("EUR");
    for (auto _ : state) {
        conto.Carica(criteri);
        benchmark::DoNotOptimize(conto.SaldoFinePeriodo());
    }
    // Shown next to the count of QueryDiretta, so that a difference in the lines read can be
    // noticed.
    state.counters["righe"] = righe.RecordCount();
}

void QueryDiretta(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    bookkeeping::CriteriPartitario criteri;
    const QString select = bookkeeping::Partitario::SqlRighe(criteri)
                               .replace(QStringLiteral(":cod_sub"), QStringLiteral("?"))
                               .replace(QStringLiteral(":cod_mas"), QStringLiteral("?"))
                               .replace(QStringLiteral(":dal"), QStringLiteral("?"))
                               .replace(QStringLiteral(":fine"), QStringLiteral("?"));
    // Both balances in one sum, as the ledger takes them.
    const QString somma = QStringLiteral("SELECT SUM(CASE WHEN X.DATAREG < ? THEN V END), SUM(V) FROM "
                                         "(SELECT R.DATAREG, CASE P.SEGNO WHEN 'A' "
                                         "THEN P.IMPORTO ELSE -P.IMPORTO END * D.CAMBIO AS V FROM PRIMANOTA "
                                         "P JOIN REGISTRO R ON R.PROTOCOLLO = "
                                         "P.PROTOCOLLO JOIN DIVISE D ON D.DIV = R.DIVISA WHERE P.COD_MAS = ? "
                                         "AND P.COD_SUB = ? AND R.DATAREG < ?) X");
    int righe = 0;
    for (auto _ : state) {
        // Its reads in one read-only transaction, as a driver loop runs them.
        db::Transaction reads(main, db::Database::Access::ReadOnly);
        double saldi = 0;
        // The first sum stops before kDal, the second runs to the end of kAl, taken as before
        // midnight of the next day. A lines add and the others subtract, so a debit of 100 USD
        // gives -80. Without rows the sums are NULL and read as 0.
        QSqlQuery s =
            main.Run(somma, {QDateTime(kDal, QTime(0, 0)), 1, 10, QDateTime(kAl.addDays(1), QTime(0, 0))});
        if (s.next()) saldi = s.value(0).toDouble() + s.value(1).toDouble();
        // Values are bound by position, so this list must follow the order of the placeholders in
        // the SELECT, where the subaccount comes before the account, unlike in the sum above.
        QSqlQuery q =
            main.Run(select, {10, 1, QDateTime(kDal, QTime(0, 0)), QDateTime(kAl.addDays(1), QTime(0, 0))});
        // Found once, so the loop reads the column by index instead of searching its name on each
        // row.
        const int dare = q.record().indexOf(QStringLiteral("DARE"));
        double totale = 0;
        // Reset in each iteration, so the counter reports the lines of one pass and not of all
        // ten.
        righe = 0;
        while (q.next()) {
            totale += q.value(dare).toDouble();
            ++righe;
        }
        benchmark::DoNotOptimize(totale + saldi);
    }
    state.counters["righe"] = righe;
}

} // namespace

V2K_BENCHMARK(CaricaPartitario).Unit(benchmark::kMillisecond).Iterations(10);
V2K_BENCHMARK(QueryDiretta).Unit(benchmark::kMillisecond).Iterations(10);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // On Linux Qt takes its user data folder from this variable. It is set before anything
    // connects, so the benchmark's data lands in the temporary directory and not in the user's
    // own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
