// Searching the open due dates of one customer (bookkeeping::ElencoScadenze: the list with its
// calculated fields, then its totals) among many, against a plain forward-only QSqlQuery over
// SCADENZARIO with the same parameters summing the same totals in a loop (goal: at most 1.5x).
// 5,000 due dates of the customer among 200,000; V2K_BENCH_QUICK=1 shrinks the sizes so that CI
// only exercises the code.

#include "app/Dati.h"
#include "bookkeeping/Scadenze.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::Quick;
// Documents of five due dates each; the customer 10 has one document in Customers().
int Documents()
{
    // Five due dates per document give 200,000 rows. Spread over 40 customers, that is 1,000
    // documents and 5,000 due dates for customer 10; the quick run has 10 documents and 50 due
    // dates for it.
    return Quick() ? 400 : 40000;
}
int Customers()
{
    return 40;
}

// The fixture's instalments run monthly from 1 January to 1 May 2026, so this end date leaves none
// of them out.
const QDate kFine(2030, 12, 31);

struct Fixture {
    TDati dati;

    Fixture()
    {
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        db::Database &main = *dati.Database2;
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR'",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, 'Crediti v/clienti', "
                 "'Clienti', "
                 "'Patrimoniale')",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        // The currency was changed by direct SQL after Puntatori had been opened, so the dataset
        // must read its row again.
        dati.Puntatori->Refresh();
        // Every fifth due date has a recorded amount; none is settled.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE D INTEGER = 0; DECLARE S INTEGER; BEGIN WHILE (D < %1) DO BEGIN "
                "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, NUM_MAG) VALUES (:D, 'EUR', 'Documento', "
                "0); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "VALUES (:D, :D, 1, 10 + MOD(:D, %2), 'D', 500); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, DATADOC, IMPOSTA) "
                "VALUES (:D, :D, 'Fattura', :D, '2026-01-01', 90); "
                "S = 0; WHILE (S < 5) DO BEGIN "
                "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO, NOTE) "
                "VALUES (:D * 5 + :S, :D, :D, DATEADD(:S MONTH TO DATE '2026-01-01'), 100, "
                "CASE WHEN :S = 0 THEN 40 ELSE NULL END, 'Rata'); "
                "S = S + 1; END D = D + 1; END END")
                .arg(Documents())
                .arg(Customers()));
        // Firebird does not refresh index selectivity as rows are inserted. Recomputing it after
        // the bulk load lets the optimiser choose its plans from the real sizes, for both
        // benchmarks alike.
        bench::RecomputeStatistics(*dati.Database2);
    }
};

// Nothing in main builds the fixture, so the first benchmark to run does it. Both call this before
// entering their timed loop, which keeps the setup out of the figures.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Subaccount 10 belongs to the documents where MOD(D, 40) is 0, that is D = 0, 40, 80 and so on.
// QueryDiretta takes its condition from here but binds the values by hand, so a change here must
// be repeated there.
bookkeeping::CriteriScadenze Criteri()
{
    bookkeeping::CriteriScadenze c;
    c.codMas = 1;
    c.codSub = 10;
    c.fine = kFine;
    return c;
}

void ElencoETotali(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Query query(fixture.dati.Database2);
    bookkeeping::ElencoScadenze elenco(fixture.dati, query);
    elenco.divisa = QStringLiteral("EUR");
    Money totale;
    for (auto _ : state) {
        // The search comes first in each pass because CalcScad takes no criteria of its own: it
        // totals the list that Cerca has just loaded.
        elenco.Cerca(Criteri());
        const bookkeeping::TotaliScadenze t = elenco.CalcScad();
        totale = t.Netto();
        benchmark::DoNotOptimize(totale);
    }
    // Read after the loop, while the query still holds the last search. It should equal the count
    // of the same name in QueryDiretta, which shows that both sides went over the same rows.
    state.counters["righe"] = query.RecordCount();
}

void QueryDiretta(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    const QString where = bookkeeping::CondizioneScadenze(Criteri());
    for (auto _ : state) {
        // Its reads in one read-only transaction, as a driver loop runs them.
        db::Transaction reads(main, db::Database::Access::ReadOnly);
        // The named parameters become positional ones, so the values must be listed in the order
        // in which the placeholders occur in the condition: account, subaccount, end date. The
        // condition is copied first because replace works in place.
        QSqlQuery q = main.Run(QStringLiteral("select * from scadenzario ") +
                                   QString(where)
                                       .replace(QStringLiteral(":cod_mas"), QStringLiteral("?"))
                                       .replace(QStringLiteral(":cod_sub"), QStringLiteral("?"))
                                       .replace(QStringLiteral(":fine"), QStringLiteral("?")) +
                                   QStringLiteral(" order by scadenza,seriescad"),
                               {1, 10, QDateTime(kFine, QTime(0, 0))});
        // With "select *" the column positions depend on the view, so they are looked up by name
        // once per query and not for every row.
        const int rata = q.record().indexOf(QStringLiteral("RATA"));
        const int importo = q.record().indexOf(QStringLiteral("IMPORTO"));
        const int segno = q.record().indexOf(QStringLiteral("SEGNO"));
        // For one fixture document on side D, the five instalments of 100 bring dare to 500 and
        // the single recorded 40 brings sospesi to 40, so the final expression gives 0 - 500 + 40
        // = -460.
        Money dare, avere, sospesi;
        int righe = 0;
        while (q.next()) {
            const Money r = Money::FromDouble(q.value(rata).toDouble());
            const bool d = q.value(segno).toString() == QLatin1String("D");
            if (d)
                dare += r;
            else
                avere += r;
            // Four instalments in five have no recorded amount. Where there is one, its sign is
            // the reverse of the instalment's own in the final sum: a D row lowers the result by
            // its RATA and raises it by its IMPORTO.
            if (!q.value(importo).isNull()) {
                const Money v = Money::FromDouble(q.value(importo).toDouble());
                sospesi = d ? sospesi + v : sospesi - v;
            }
            ++righe;
        }
        benchmark::DoNotOptimize(avere - dare + sospesi);
        state.counters["righe"] = righe;
    }
}

} // namespace

V2K_BENCHMARK(ElencoETotali).Unit(benchmark::kMillisecond).Iterations(10);
V2K_BENCHMARK(QueryDiretta).Unit(benchmark::kMillisecond).Iterations(10);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object and before the fixture connects, so that data paths
    // resolved through Qt lead to the temporary directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
