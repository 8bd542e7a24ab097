// The ledger against due dates check (bookkeeping::Allineamento, the work of "&Avvia" in
// "Disallineamento Partitari e Scadenzario") over 20,000 customers, 5,000 suppliers and 500
// sub-accounts with 200,000 due dates, against the same SALDOCONTO calls and due-date query
// walked raw with QSqlQuery (goal: at most 1.5x). V2K_BENCH_QUICK=1 shrinks the sizes so that CI
// only exercises the code.

#include "app/Dati.h"
#include "bookkeeping/AllineaDati.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;
// Fills a Firebird company with accounts whose balances are known and times two ways of finding
// those whose ledger differs from their due dates. Both benchmarks go through Shared(), which
// builds the one fixture on first use and walks it once untimed. Allineamento then runs the
// program's own check, RawRun the same comparison by hand, and each publishes the accounts it
// found as "sbilanciate", so that the two counts can be read side by side. No ratio is computed
// here: the goal is judged from the two reported times.
int Scale()
{
    return Quick() ? 100 : 1;
}
int Customers()
{
    return 20000 / Scale();
}
int Suppliers()
{
    return 5000 / Scale();
}
int SubAccounts()
{
    return 500 / Scale();
}
constexpr int DuesPerAccount = 8; // 25,000 partner accounts x 8 = 200,000 due dates

// The constructor runs in a fixed order: the global Dati is set, the databases connected, the
// settings opened, and only then rows written.
struct Fixture {
    TDati dati;

    Fixture()
    {
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        db::Database &main = *dati.Database2;
        // The ledger accounts 1, 2 and 3 and the one REGISTRO row come first, since the lines
        // inserted below carry these codes and PROTOCOLLO 1.
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR'",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (1, 'Crediti v/clienti', 'Clienti')",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (2, 'Debiti v/fornitori', 'Fornitori')",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (3, 'Ricavi', 'Sottoconti')",
                 "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (1, 'EUR', 'Documento', "
                 "'2026-01-10')",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        // Partners with one line each whose due dates cover it, except every tenth (off by 1),
        // and sub-accounts with one line each and no due dates.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE M INTEGER; "
                "DECLARE S INTEGER = 1; BEGIN "
                "WHILE (I <= %1 + %2) DO BEGIN "
                "  M = IIF(I <= %1, 1, 2); "
                "  IF (M = 1) THEN INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (:I, 'Cliente'); "
                "  ELSE INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (:I, :I, 'Fornitore'); "
                "  INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "    VALUES (:I, 1, :M, :I, IIF(:M = 1, 'D', 'A'), IIF(MOD(:I, 10) = 0, 801, 800)); "
                "  J = 0; "
                "  WHILE (J < %3) DO BEGIN "
                "    INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, SCADENZA, RATA, IMPORTO) "
                "      VALUES (:S, :I, 1, '2026-02-01', 100, 100); "
                "    S = S + 1; J = J + 1; END "
                "  I = I + 1; END "
                "I = 1; "
                "WHILE (I <= %4) DO BEGIN "
                "  INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (100000 + :I, 3, 'Conto'); "
                "  INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "    VALUES (100000 + :I, 1, 3, 100000 + :I, 'A', 50); "
                "  I = I + 1; END "
                "END")
                .arg(Customers())
                .arg(Suppliers())
                .arg(DuesPerAccount)
                .arg(SubAccounts()));
        // The indexes were there before the rows, so their selectivity is recomputed once the
        // tables are full and before either side is timed.
        bench::RecomputeStatistics(*dati.Database2);
    }
};

// Declared ahead because Shared() calls it for the warm-up walk.
int RawRun(db::Database &main);

Fixture &Shared()
{
    static Fixture fixture;
    // A static initialiser runs once, after the fixture above it is complete. The callers reach it
    // before their timing loop, so neither the filling nor this walk is measured.
    static const bool warm = [] {
        // Both runs start with the same server and file caches: one walk before either.
        RawRun(*fixture.dati.Database2);
        return true;
    }();
    (void)warm;
    return fixture;
}

void Allineamento(benchmark::State &state)
{
    Fixture &fixture = Shared();
    int found = 0;
    // The object is built anew in each iteration, so its construction is part of the time. The
    // count kept is that of the last iteration.
    for (auto _ : state) {
        bookkeeping::Allineamento allineamento(fixture.dati);
        found = allineamento.Avvia();
    }
    state.counters["sbilanciate"] = found;
    // At full size an iteration counts 20,000 + 5,000 + 500 = 25,500 accounts, which gives the
    // rate per second.
    state.SetItemsProcessed(state.iterations() * (Customers() + Suppliers() + SubAccounts()));
}

// The same due-date query and SALDOCONTO calls, compared the same way, with nothing kept.
int RawRun(db::Database &main)
{
    // Its reads in one read-only transaction, as a driver loop runs them.
    db::Transaction reads(main, db::Database::Access::ReadOnly);
    int found = 0;
    // Due-date totals by (COD_MAS, COD_SUB). An account with no due dates has no entry, and
    // value() below then yields 0.
    QHash<std::pair<int, int>, double> dues;
    // Each due date is joined to its ledger line for the sign. A partner's 8 rows of 100 add up to
    // 800 in size, against a ledger line of 800, or 801 when its number is a multiple of 10.
    QSqlQuery saldi = main.Run(QStringLiteral(
        "select p.cod_mas,p.cod_sub,cast(sum(s.rata*g.valore) as numeric(15,2)) as saldo "
        "from scadenze s,primanota p,segni g where s.serieprima=p.serieprima and g.segno=p.segno "
        "group by cod_mas,cod_sub order by cod_mas,cod_sub"));
    while (saldi.next())
        dues.insert({saldi.value(0).toInt(), saldi.value(1).toInt()}, saldi.value(2).toDouble());
    // Prepared once and executed again for each account; only the three bound values change.
    QSqlQuery saldo = main.Prepare(QStringLiteral("SELECT SALDO FROM SALDOCONTO(?, ?, ?)"));
    // Midnight at the start of tomorrow, so that any time of today falls before the limit.
    const QDateTime fine(QDate::currentDate().addDays(1), QTime(0, 0));
    auto check = [&](int codMas, int codSub) {
        saldo.bindValue(0, codMas);
        saldo.bindValue(1, codSub);
        saldo.bindValue(2, fine);
        if (!saldo.exec()) throw db::ServerError(saldo.lastError());
        // No row counts as a zero balance. The value is copied out here because finish() ends the
        // result it comes from.
        const double value = saldo.next() ? saldo.value(0).toDouble() : 0;
        // Releases the cursor but keeps the statement prepared for the next account.
        saldo.finish();
        const QString mask = QStringLiteral("###,###,##0.00");
        // The amounts are compared as text with two decimals, so a difference that vanishes in the
        // formatting is no mismatch, while 801 against 800 is. A sub-account has 50 in the ledger
        // and 0 from the missing entry.
        if (FormatFloat(mask, RoundHalfEven(value, 4)) !=
            FormatFloat(mask, RoundHalfEven(dues.value({codMas, codSub}), 4)))
            ++found;
    };
    // The literals 1 and 2 are the COD_MAS of customers and suppliers in MASTRI, whose tables do
    // not carry it in these queries; sub-accounts bring their own.
    for (const char *sql : {"SELECT 1, COD_CLI FROM CLIENTI", "SELECT 2, COD_CLI FROM FORNITORI",
                            "SELECT COD_MAS, COD_SUB FROM SOTTOCONTI"}) {
        QSqlQuery rows = main.Run(QString::fromUtf8(sql));
        while (rows.next())
            check(rows.value(0).toInt(), rows.value(1).toInt());
    }
    return found;
}

void RawQueries(benchmark::State &state)
{
    Fixture &fixture = Shared();
    int found = 0;
    for (auto _ : state)
        found = RawRun(*fixture.dati.Database2);
    state.counters["sbilanciate"] = found;
    state.SetItemsProcessed(state.iterations() * (Customers() + Suppliers() + SubAccounts()));
}

} // namespace

// Three fixed iterations for each side, so both do the same number of full walks.
V2K_BENCHMARK(Allineamento).Unit(benchmark::kMillisecond).Iterations(3);
V2K_BENCHMARK(RawQueries).Unit(benchmark::kMillisecond).Iterations(3);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object exists and before the first Shared() call connects, so
    // that data paths taken from this variable point into the temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
