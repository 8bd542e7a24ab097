// The article picker's searches on a company of 1,000,000 articles, each with a code row, to the
// first screen of rows (the grid reads lazily), each against the same SELECT with the same bound
// text through a plain QSqlQuery that reads as many rows (goal: at most 1.5 times):
// - "Codice Articolo" (code prefix), "Descrizione" (description prefix) and "Descrizione
//   Estesa" (text anywhere in code, descriptions and supplier code), compact search.
// Each search brings the program's shared list of the company's 2,000 suppliers up to date, as
// the picker does. The index statistics are brought up to date after the company is filled, as a restore
// does. V2K_BENCH_QUICK=1 shrinks the company so that CI only exercises the code.

#include "app/Dati.h"
#include "masterdata/RArticoliRicerca.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using bench::Quick;
int Articles()
{
    return Quick() ? 5000 : 1000000;
}
// The suppliers of a shop, read by the picker's shared list.
int Suppliers()
{
    return Quick() ? 20 : 2000;
}
constexpr int ScreenRows = 30;

struct Fixture {
    TDati dati;

    Fixture()
    {
        Dati = &dati;
        bench::Connect(dati);
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        // Numbers written into the block: its own variables use the ":name" form.
        dati.Database2->ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, DESCRIZ2, COD_REP, OBSOLETO, CONFEZIONE) "
                "VALUES (:I, 'A' || :I, 'ARTICOLO ' || :I, 'INTERNA ' || MOD(:I, 997), MOD(:I, 40), "
                "'N', 1); "
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) VALUES (:I, :I, "
                "'F' || :I, '<Standard>', MOD(:I, 100)); I = I + 1; END END")
                .arg(Articles()));
        dati.Database2->ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO "
                           "BEGIN INSERT INTO FORNITORI (ID_CLI, NOMINATIVO, CITTA) VALUES "
                           "('F' || :I, 'FORNITORE ' || :I, 'CITTA ' || :I); I = I + 1; "
                           "END END")
                .arg(Suppliers()));
        // The selectivity of the indexes as a restore or a statistics run leaves it: indexes
        // created on empty tables keep a selectivity that makes the optimiser scan LISTFOR for
        // every search (seconds on a million rows).
        bench::RecomputeStatistics(*dati.Database2);
        db::Dataset &profile = *dati.Preferiti;
        profile.Edit();
        profile.FieldByName(QStringLiteral("CompattaRicerca")).SetAsBoolean(true);
        profile.Post();
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

struct Search {
    masterdata::CampoRicerca campo;
    const char *testo;      // on 1,000,000 articles: about a hundred rows
    const char *testoQuick; // on the small company of a quick run
};

const Search kCodice{masterdata::CampoRicerca::CodiceArticolo, "A1234", "A1"};
const Search kDescrizione{masterdata::CampoRicerca::Descrizione, "ARTICOLO 1234", "ARTICOLO 1"};
const Search kEstesa{masterdata::CampoRicerca::DescrizioneEstesa, "ARTICOLO 99", "ARTICOLO 1"};

masterdata::Criteri CriteriDi(const Search &search)
{
    masterdata::Criteri criteri;
    criteri.campo = search.campo;
    criteri.testo = QString::fromLatin1(Quick() ? search.testoQuick : search.testo);
    return criteri;
}

void Picker(benchmark::State &state, Search search)
{
    Shared();
    const masterdata::Criteri criteri = CriteriDi(search);
    for (auto _ : state) {
        masterdata::RicercaArticoli ricerca;
        ricerca.Ricerca(criteri);
        db::Query &lista = *ricerca.Query1;
        int rows = 0;
        for (lista.First(); !lista.Eof() && rows < ScreenRows; lista.Next(), ++rows)
            benchmark::DoNotOptimize(lista.FieldByName(QStringLiteral("DESCRIZ")).AsString());
        if (rows < ScreenRows) state.SkipWithError("fewer rows than a screen");
    }
}

// The same statement the picker ran, with its bound text, read through QSqlQuery.
void PlainSelect(benchmark::State &state, Search search)
{
    Shared();
    const masterdata::Criteri criteri = CriteriDi(search);
    masterdata::RicercaArticoli ricerca;
    ricerca.Ricerca(criteri);
    db::Query &lista = *ricerca.Query1;
    QString sql = lista.SQLText();
    QVariant testo;
    for (const db::Param &param : lista.Params())
        if (param.Name().compare(QStringLiteral("Testo"), Qt::CaseInsensitive) == 0) testo = param.Value();
    lista.Close();
    const int uses = int(sql.count(QStringLiteral(":Testo")));
    sql.replace(QStringLiteral(":Testo"), QStringLiteral("?"));
    for (auto _ : state) {
        // Its reads in one read-only transaction, as a driver loop runs them.
        db::Transaction reads(*Dati->Database2, db::Database::Access::ReadOnly);
        QSqlQuery query(Dati->Database2->Connection());
        query.prepare(sql);
        for (int i = 0; i < uses; ++i)
            query.bindValue(i, testo);
        query.exec();
        int rows = 0;
        while (rows < ScreenRows && query.next()) {
            for (int column = 0; column < 21; ++column)
                benchmark::DoNotOptimize(query.value(column));
            ++rows;
        }
        if (rows < ScreenRows) state.SkipWithError("fewer rows than a screen");
    }
}

} // namespace

V2K_BENCHMARK_CAPTURE(Picker, codice, kCodice).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK_CAPTURE(PlainSelect, codice, kCodice).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK_CAPTURE(Picker, descrizione, kDescrizione).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK_CAPTURE(PlainSelect, descrizione, kDescrizione).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK_CAPTURE(Picker, estesa, kEstesa).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK_CAPTURE(PlainSelect, estesa, kEstesa).Unit(benchmark::kMillisecond).MinTime(1.0);

int main(int argc, char **argv)
{
    // The company lives in a data folder of its own, removed at the end.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *name : {"codice", "descrizione", "estesa"})
        reporter.PrintRatio(name, std::string("Picker/") + name, std::string("PlainSelect/") + name, 1.5);
    benchmark::Shutdown();
    return 0;
}
