// The sale price-list maintenance over every article of a company, base "Listino Vendita" (list
// 1) raised by 10% into list 2, against prepared QSqlQuery statements doing the same reads and
// writes in one transaction. Each run starts with list 2 empty, so both append every row.
// The ratio of the two is printed at the end (goal: at most 1.5).
// V2K_BENCH_QUICK=1 shrinks the company so that CI only exercises the code.

#include "app/Dati.h"
#include "masterdata/MListiniCalcolo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using bench::Quick;
// Fills a company with articles priced in list 1, then times two ways of deriving list 2 from it.
// Both benchmarks empty the target with the timing paused and walk the same article query, so they
// differ in how each article is read and written. Each leaves its mean time in a global, from
// which main prints the ratio once both have run. The article count returned here sizes the data
// and is also the number of writes the maintenance must report.
int Articles()
{
    return Quick() ? 500 : 100000;
}

// The VAT rate is a constant column, because the articles are inserted without a department or VAT
// code to take it from.
const QString kArticoli =
    QStringLiteral("select a.cod_art, a.descriz, 22 as ali_iva from articoli a order by cod_art");

struct Fixture {
    TDati dati;

    Fixture()
    {
        Dati = &dati; // the maintenance reads the shared module
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        db::Database &main = *dati.Database2;
        main.ExecSQL(QStringLiteral(
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)"));
        dati.Database1->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET DIVISA = 'EUR'"));
        // Puntatori was opened before its currency was set by plain SQL, so it has to be read
        // again.
        dati.Puntatori->Refresh();
        main.ExecSQL(QStringLiteral(
                         "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                         "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (:I, 'A' || :I, "
                         "'Articolo di prova numero ' || :I); "
                         "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
                         "PREZZOIC) VALUES (:I, 1, '', 0, :I, 'EUR', :I * 0.25, :I * 0.305); "
                         "I = I + 1; END END")
                         .arg(Articles()));
        bench::RecomputeStatistics(*dati.Database2);
    }

    void EmptyTarget() { dati.Database2->ExecSQL(QStringLiteral("DELETE FROM LISTCLI WHERE LISTINO = 2")); }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Mean milliseconds per pass; a value stays 0 when its benchmark did not run, for example because
// a filter left it out.
double g_runMs = 0, g_plainMs = 0;

void Maintenance(benchmark::State &state)
{
    Fixture &f = Shared();
    // A 10% rise written to list 2; the other parameters keep their defaults.
    masterdata::ParametriListino p;
    p.valore = 10;
    p.scriviSu = 2;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.EmptyTarget();
        state.ResumeTiming();
        // A timer of its own, as main needs the mean after the library has finished its report. It
        // starts after the target is emptied, and covers opening the article query as the plain
        // side does.
        QElapsedTimer timer;
        timer.start();
        db::Query articoli(f.dati.Database2, kArticoli);
        articoli.Open();
        const masterdata::RiepilogoListino r = masterdata::CalcolaListino(articoli, p);
        if (r.Effettuate() != Articles()) state.SkipWithError("not every article was written");
        totalMs += double(timer.nsecsElapsed()) / 1e6;
    }
    g_runMs = totalMs / double(state.iterations());
}

// Binds by position from 0, so the list must follow the order of the question marks. A failed
// statement throws with the driver's message, which ends the run instead of timing incomplete
// work.
void Exec(QSqlQuery &query, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
}

void PreparedStatements(benchmark::State &state)
{
    Fixture &f = Shared();
    db::Database &main = *f.dati.Database2;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.EmptyTarget();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        main.StartTransaction();
        QSqlQuery articoli = main.Prepare(kArticoli);
        QSqlQuery base = main.Prepare(QStringLiteral(
            "select first 1 prezzoie, sconto1, sconto2, valoreie, nxm, qntomaggio, divisa, cod_alt, "
            "cod_per from listcli where cod_art=? and listino=? order by id_for, cod_per"));
        // Looks for an existing row in the target list. None is found, as the list was just
        // emptied, but the maintenance's lookup has to be paid for here too.
        QSqlQuery target = main.Prepare(QStringLiteral("select first 1 catalogo from listcli where cod_art=? "
                                                       "and listino=? and id_for='' and cod_per=0"));
        QSqlQuery insert =
            main.Prepare(QStringLiteral("insert into listcli (listino, cod_art, cod_alt, divisa, ultvar, "
                                        "prezzoie, prezzoic, cod_per, id_for, nxm, "
                                        "sconto1, sconto2, qntomaggio, valoreic, valoreie, tabella) values "
                                        "(?,?,?,?,?,?,?,?,'',1,0,0,0,0,0,0)"));
        // Has to be set before the query is executed; Qt then need not keep the rows already
        // passed.
        articoli.setForwardOnly(true);
        Exec(articoli, {});
        const QDateTime oggi(QDate::currentDate(), QTime(0, 0));
        while (articoli.next()) {
            const int codArt = articoli.value(0).toInt();
            Exec(base, {codArt, 1});
            const double prezzo = base.next() ? base.value(0).toDouble() : 0;
            // Column 7 of the base query is cod_alt, so a change to its select list must keep this
            // index in step.
            const int codAlt = base.value(7).toInt();
            // Releases the result set before the same statement is executed for the next article.
            base.finish();
            Exec(target, {codArt, 2});
            benchmark::DoNotOptimize(target.next());
            target.finish();
            // The 10% rise, unrounded: article 8 goes from 2.00 to 2.20 net, and to 2.684 gross in
            // the insert.
            const double ie = prezzo * 1.1;
            Exec(insert, {2, codArt, codAlt, QStringLiteral("EUR"), oggi, ie, ie * 1.22, 0});
        }
        // The commit falls inside the measured time, since making the rows permanent is part of
        // the job.
        main.Commit();
        totalMs += double(timer.nsecsElapsed()) / 1e6;
    }
    g_plainMs = totalMs / double(state.iterations());
}

} // namespace

V2K_BENCHMARK(Maintenance).Iterations(2).Unit(benchmark::kMillisecond);
V2K_BENCHMARK(PreparedStatements).Iterations(2).Unit(benchmark::kMillisecond);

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
    // Without a time for the plain side there is nothing to divide by, so no ratio is printed.
    if (g_plainMs > 0)
        std::printf("maintenance %.1f ms, prepared statements %.1f ms, ratio %.2f (goal <= 1.5)\n", g_runMs,
                    g_plainMs, g_runMs / g_plainMs);
    return 0;
}
