// The catalogue explorer on a company of 1,000,000 articles in 40 departments, each article with
// a standard code, a price in list 1 and stock: a department search shown to the first screen of
// cards (price and stock computed for the cards read, the count of articles found on the server),
// against the same SELECT with the same bound department through a plain QSqlQuery, plus
// trovalistino and the stock for the rows of that screen only (goal: at most 1.5 times).
// V2K_BENCH_QUICK=1 shrinks the company so that CI only exercises the code.

#include "app/Dati.h"
#include "masterdata/EsploraCatalogo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using bench::Quick;
// Measures a department search of the catalogue, from the query to the first ten cards, through
// the program's own dataset and through plain SQL. The fixture fills the company, then builds the
// catalogue nodes, and Reparto() picks one of them so that both benchmarks search the same
// department. Explorer lets calculated fields supply price and stock, while PlainSelect takes the
// statement text from the same helpers and reads both values by hand for each card. RatioReporter
// keeps the times as the library reports them, and main divides them once both benchmarks have
// run.
int Articles()
{
    return Quick() ? 4000 : 1000000;
}
constexpr int Departments = 40;
constexpr int ScreenCards = 10;

// The node list is built last, from departments already written, and stays unchanged for both
// benchmarks.
struct Fixture {
    TDati dati;
    QList<masterdata::NodoCatalogo> nodi;

    Fixture()
    {
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        // Departments get the codes 1 to 40, the range that the article rows below refer to.
        dati.Database2->ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (:I, 'R' || :I, "
                           "'REPARTO ' || :I, 1); I = I + 1; END END")
                .arg(Departments));
        // One loop writes the article, its code, its price and its stock. MOD(I, 40) + 1 keeps
        // departments within 1 to 40: article 39 goes to 40 and article 40 to 1. That leaves
        // 25,000 articles in each department, or 100 in a quick run, well above one screen.
        dati.Database2->ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, OBSOLETO, CONFEZIONE) "
                "VALUES (:I, 'A' || :I, 'ARTICOLO ' || :I, MOD(:I, %2) + 1, 'N', 1); "
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (:I, :I, "
                "'F' || :I, '<Standard>', 1); "
                "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE) VALUES (:I, 1, 12.2, 10); "
                "INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (:I, 1, MOD(:I, 7)); "
                "I = I + 1; END END")
                .arg(Articles())
                .arg(Departments));
        // Index selectivity as a restore leaves it.
        bench::RecomputeStatistics(*dati.Database2);
        // Opened only after the inserts, so that the nodes built from it on the next line include
        // the new departments.
        TDati::OpenShared(dati.Reparti);
        nodi = masterdata::CostruisciNodi(*dati.Reparti, *dati.Database2, *dati.Database3);
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

masterdata::RicercaCatalogo Reparto()
{
    // The sixth node of the list. value() returns a default node instead of failing if the list is
    // shorter.
    return {true, Shared().nodi.value(5).ref, QString(), false};
}

void Explorer(benchmark::State &state)
{
    // Builds the company before the timing starts and sets Dati, which the loop uses.
    Shared();
    for (auto _ : state) {
        db::Query articoli(Dati->Database2);
        articoli.SetSQL(masterdata::SqlCatalogo());
        // The card fields are added before the query is opened. The callback answers 1, the only
        // LISTINO for which the fixture wrote prices.
        masterdata::AggiungiCampiScheda(articoli, [] { return 1; });
        masterdata::PreparaRicerca(articoli, *Dati->Database3, Reparto());
        articoli.Open();
        // The count is inside the measured time and has no counterpart in PlainSelect, so its cost
        // weighs on this side alone.
        benchmark::DoNotOptimize(masterdata::ContaArticoli(articoli));
        int cards = 0;
        // Stops at ten cards; the rest of the department is left unread.
        for (articoli.First(); !articoli.Eof() && cards < ScreenCards; articoli.Next(), ++cards) {
            benchmark::DoNotOptimize(articoli.FieldByName(QStringLiteral("PREZZO")).AsFloat());
            benchmark::DoNotOptimize(articoli.FieldByName(QStringLiteral("GIACENZA")).AsFloat());
        }
        if (cards < ScreenCards) state.SkipWithError("fewer cards than a screen");
    }
}

void PlainSelect(benchmark::State &state)
{
    Shared();
    // This query is never opened. It serves to obtain the statement and the bound department
    // exactly as Explorer prepares them.
    db::Query articoli(Dati->Database2);
    articoli.SetSQL(masterdata::SqlCatalogo());
    masterdata::PreparaRicerca(articoli, *Dati->Database3, Reparto());
    QString sql = articoli.SQLText();
    const QVariant reparto = articoli.ParamByName(QStringLiteral("Rep")).Value();
    // QSqlQuery gets a positional marker instead of the name. The single bindValue(0) below relies
    // on the name occurring once in the text.
    sql.replace(QStringLiteral(":Rep"), QStringLiteral("?"));
    for (auto _ : state) {
        // Its reads in one read-only transaction, as a driver loop runs them.
        db::Transaction reads(*Dati->Database2, db::Database::Access::ReadOnly);
        QSqlQuery query(Dati->Database2->Connection());
        query.prepare(sql);
        query.bindValue(0, reparto);
        query.exec();
        int cards = 0;
        while (cards < ScreenCards && query.next()) {
            // The article code is taken by position, so the second column of SqlCatalogo() must
            // remain the code.
            const int codArt = query.value(1).toInt();
            // Prepared again for each card, ten times in an iteration, and that cost is part of
            // the baseline.
            QSqlQuery prezzo(Dati->Database2->Connection());
            prezzo.prepare(QStringLiteral(
                "select first 1 pre1, pre2 from trovalistino(?, ?, ?) where pre1 is not null"));
            prezzo.addBindValue(codArt);
            prezzo.addBindValue(1);
            prezzo.addBindValue(QDate::currentDate());
            prezzo.exec();
            if (prezzo.next()) benchmark::DoNotOptimize(prezzo.value(0));
            benchmark::DoNotOptimize(Dati->Giacenza(codArt));
            ++cards;
        }
        if (cards < ScreenCards) state.SkipWithError("fewer cards than a screen");
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps plain iteration runs that ended without error, leaving out aggregates. The key is the
    // bare function name, without suffixes such as the minimum time, so main can look up
    // "Explorer". The base class still prints the usual table.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

V2K_BENCHMARK(Explorer).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK(PlainSelect).Unit(benchmark::kMillisecond).MinTime(1.0);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark filtered out or stopped by an error leaves no time, and then no ratio is
    // printed. For example, 12 ms against 10 ms gives 1.20 and "met". The exit code is 0 whatever
    // the result.
    if (reporter.times.count("Explorer") && reporter.times.count("PlainSelect") &&
        reporter.times["PlainSelect"] > 0) {
        const double ratio = reporter.times["Explorer"] / reporter.times["PlainSelect"];
        std::printf("department search: %.2f times the baseline (goal: at most 1.5) %s\n", ratio,
                    ratio <= 1.5 ? "met" : "NOT MET");
    }
    benchmark::Shutdown();
    return 0;
}
