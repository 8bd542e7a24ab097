// The partner registries on an embedded Firebird company, each case against its baseline in the
// same run, with the ratio printed against its goal (at most 1.5 times each):
// - the name search's list ("Nominativo" and "Ricerca Estesa" filters over 200,000 customers)
//   opened to its first screen, against the same SELECT through a plain QSqlQuery;
// - importing 50,000 customers from a dBase file into the customer table, against prepared
//   QSqlQuery inserts of the same rows in one transaction.
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "datamodel/SchemaScripts.h"
#include "masterdata/Soggetti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/io/DbfReader.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <shapefil.h>

#include <cstdio>
#include <map>
#include <string>

using namespace db;

namespace {

using bench::Quick;
// Rows the fixture puts in CLIENTI, numbered from 0. The quick size must still give each search at
// least kScreen matches, or the case ends in an error.
int Customers()
{
    return Quick() ? 2000 : 200000;
}
// Used both to write the dBase file and to check what the import returns, so the two cannot drift
// apart.
int ImportRows()
{
    return Quick() ? 500 : 50000;
}
// Rows that count as the first screen. Both sides of a search read exactly this many.
constexpr int kScreen = 100;

// Members are destroyed in reverse order, so the database goes before the temporary folder that
// holds its file.
struct Fixture {
    QTemporaryDir dir;
    Database database{QStringLiteral("Varnetica")};
    QString dbf;

    Fixture()
    {
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = dir.filePath(QStringLiteral("bench.fdb"));
        // The file has to exist before the connection opens on it, and the schema needs the open
        // connection, so these four steps keep this order.
        CreateFirebirdDatabase(alias);
        database.SetAlias(alias);
        database.Open();
        ApplySchema(database, CompanySchemaScripts());
        // One transaction around the whole fill, so that the rows share a single commit.
        database.StartTransaction();
        QSqlQuery insert(database.Connection());
        insert.prepare(
            QStringLiteral("INSERT INTO CLIENTI (ID_CLI, NOMINATIVO, AGGIUNTIVA, TELEFONO, CELLULARE, "
                           "CITTA) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < Customers(); ++i) {
            // Codes here start with "B" and those in the dBase file with "I", which lets
            // RemoveImported tell them apart. Customer 42 becomes "B42", "Cliente 000042",
            // "Reparto 42"; the zero padding makes alphabetical order follow the number.
            insert.addBindValue(QStringLiteral("B%1").arg(i));
            insert.addBindValue(QStringLiteral("Cliente %1").arg(i, 6, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("Reparto %1").arg(i % 97));
            insert.addBindValue(QStringLiteral("02 %1").arg(i));
            insert.addBindValue(QStringLiteral("333 %1").arg(i));
            insert.addBindValue(QStringLiteral("Milano"));
            insert.exec();
        }
        insert.finish();
        database.Commit();

        dbf = dir.filePath(QStringLiteral("clienti.dbf"));
        DBFHandle file = DBFCreateEx(QFile::encodeName(dbf).constData(), "LDID/87");
        // Column positions follow this list, so the values written below must stay in the same
        // order and number twelve.
        for (const char *field : {"CODICE", "RAGIONE1", "RAGIONE2", "INDIRIZZO1", "CAP", "CITTA", "PROV",
                                  "TELEFONO", "FAX", "TELEX", "PART_IVA", "COD_FISC"})
            DBFAddField(file, field, FTString, 30, 0);
        for (int row = 0; row < ImportRows(); ++row) {
            // Row 7 gives code "I7" and name "Importato 7". The last two values, PART_IVA and
            // COD_FISC, are left empty.
            const QByteArray values[] = {"I" + QByteArray::number(row),
                                         "Importato " + QByteArray::number(row),
                                         "Aggiuntiva",
                                         "Via Roma " + QByteArray::number(row),
                                         "20100",
                                         "Milano",
                                         "MI",
                                         "02 1",
                                         "02 2",
                                         "333 3",
                                         "",
                                         ""};
            for (int column = 0; column < 12; ++column)
                DBFWriteStringAttribute(file, row, column, values[column].constData());
        }
        // Closing writes out what shapelib still buffers, including the header; the import cases
        // open the file only after this.
        DBFClose(file);
        bench::RecomputeStatistics(database);
    }
};

// Built on the first call, which comes from a running case and so after main has created the
// application. The cases call it before their timed loop, which keeps the fill out of the figures.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// --- Name search ------------------------------------------------------------------------------------

void SearchList(benchmark::State &state, const QString &campo, const QString &testo)
{
    Database &database = Shared().database;
    const masterdata::Condizione condizione = masterdata::CondizioneFiltro(campo, testo, 0);
    for (auto _ : state) {
        // A new Query each iteration, so preparing, opening and fetching are all timed, as they
        // are in PlainSearch.
        Query query(&database);
        query.SetSQL(
            QStringList{masterdata::SelectRicerca(database, QStringLiteral("Clienti")),
                        QStringLiteral(" where ") + condizione.sql + QStringLiteral(" ORDER BY Nominativo")});
        query.ParamByName(QStringLiteral("v0")).SetValue(condizione.params.at(0));
        query.Open();
        // Asks for 99 rows more, counting on Open to have brought in the first; the check below
        // needs 100 in all.
        query.FetchMore(kScreen - 1);
        // A run marked with an error is not recorded by RatioReporter, so no ratio is printed for
        // its pair.
        if (query.FetchedCount() < kScreen) state.SkipWithError("too few rows");
        for (int row = 0; row < kScreen; ++row)
            benchmark::DoNotOptimize(query.ValueAt(row, 1));
    }
}

void PlainSearch(benchmark::State &state, const QString &campo, const QString &testo)
{
    Database &database = Shared().database;
    const masterdata::Condizione condizione = masterdata::CondizioneFiltro(campo, testo, 0);
    QString sql = masterdata::SelectRicerca(database, QStringLiteral("Clienti")) + QStringLiteral(" where ") +
                  condizione.sql + QStringLiteral(" ORDER BY Nominativo");
    // The plain query binds by position, so each :v0 turns into a "?" and the one value is bound
    // once per occurrence: a condition naming :v0 three times gives uses = 3 and three binds.
    sql.replace(QStringLiteral(":v0"), QStringLiteral("?"));
    const int uses = int(sql.count(QLatin1Char('?')));
    for (auto _ : state) {
        // Its reads in one read-only transaction, as a driver loop runs them.
        db::Transaction reads(database, db::Database::Access::ReadOnly);
        // Declared after the transaction, so the query is destroyed before the transaction ends.
        QSqlQuery query(database.Connection());
        query.prepare(sql);
        for (int i = 0; i < uses; ++i)
            query.addBindValue(condizione.params.at(0));
        query.exec();
        int rows = 0;
        // The row count is tested first, so the loop stops at 100 without asking the driver for
        // another row.
        while (rows < kScreen && query.next()) {
            for (int column = 0; column < 16; ++column)
                benchmark::DoNotOptimize(query.value(column));
            ++rows;
        }
        if (rows < kScreen) state.SkipWithError("too few rows");
    }
}

void SearchNominativo(benchmark::State &state)
{
    // Names starting with this text are those numbered below 10,000: one in twenty of the full
    // set, and all 2,000 of the quick one.
    SearchList(state, QStringLiteral("Nominativo"), QStringLiteral("Cliente 00"));
}
void PlainNominativo(benchmark::State &state)
{
    PlainSearch(state, QStringLiteral("Nominativo"), QStringLiteral("Cliente 00"));
}
void SearchEstesa(benchmark::State &state)
{
    // Even in the quick set, numbers 1200 to 1299 alone put "12" in 100 names, enough for a
    // screen.
    SearchList(state, QStringLiteral("Ricerca Estesa"), QStringLiteral("12"));
}
void PlainEstesa(benchmark::State &state)
{
    PlainSearch(state, QStringLiteral("Ricerca Estesa"), QStringLiteral("12"));
}

// --- Import -----------------------------------------------------------------------------------------

void RemoveImported(Database &database)
{
    // Both import cases insert the same codes, so each iteration first clears what the previous
    // one, or the other case, left. The fixture's "B" customers stay.
    database.ExecSQL(QStringLiteral("DELETE FROM CLIENTI WHERE ID_CLI STARTING WITH 'I'"));
}

void ImportDbf(benchmark::State &state)
{
    Database &database = Shared().database;
    for (auto _ : state) {
        // Deleting the old rows and opening the table stay outside the timing; opening the dBase
        // file is timed on both sides.
        state.PauseTiming();
        RemoveImported(database);
        Table clienti(&database, QStringLiteral("CLIENTI"));
        masterdata::InstallSoggettiRules(clienti, masterdata::Registro::Clienti, nullptr);
        clienti.SetIndexFieldNames(QStringLiteral("NOMINATIVO"));
        clienti.Open();
        state.ResumeTiming();
        io::DbfReader file(Shared().dbf);
        // The returned count must equal the rows written to the file, so an import that drops some
        // fails instead of looking fast.
        if (masterdata::ImportaClienti(file, clienti) != ImportRows()) state.SkipWithError("rows lost");
    }
}

void PreparedInserts(benchmark::State &state)
{
    Database &database = Shared().database;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveImported(database);
        state.ResumeTiming();
        io::DbfReader file(Shared().dbf);
        // Preparing the statement and the single commit at the end are both inside the timing.
        database.StartTransaction();
        QSqlQuery insert(database.Connection());
        insert.prepare(
            QStringLiteral("INSERT INTO CLIENTI (ID_CLI, NOMINATIVO, AGGIUNTIVA, INDIRIZZO, CAP, CITTA, "
                           "PROV, TELEFONO, FAX, CELLULARE, PART_IVA, COD_FISC) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        while (file.Next()) {
            // Fields are read in the order of the INSERT's columns, not by matching names:
            // RAGIONE1 fills NOMINATIVO and TELEX fills CELLULARE. Binding starts again from the
            // first placeholder after each exec.
            for (const char *field : {"CODICE", "RAGIONE1", "RAGIONE2", "INDIRIZZO1", "CAP", "CITTA", "PROV",
                                      "TELEFONO", "FAX", "TELEX", "PART_IVA", "COD_FISC"})
                insert.addBindValue(file.Value(QLatin1String(field)));
            insert.exec();
        }
        insert.finish();
        database.Commit();
    }
}

} // namespace

// Registered before main runs, under the function's own name. Both sides of a pair need the same
// unit, since the ratio divides times already converted to it. The searches come ahead of the
// imports, so in registration order they run before any imported row exists.
V2K_BENCHMARK(SearchNominativo).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK(PlainNominativo).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK(SearchEstesa).Unit(benchmark::kMillisecond).MinTime(1.0);
V2K_BENCHMARK(PlainEstesa).Unit(benchmark::kMillisecond).MinTime(1.0);
// A fixed count, because each iteration loads the whole file again; the quick switch replaces it
// with QuickIterations.
V2K_BENCHMARK(ImportDbf).Unit(benchmark::kMillisecond).Iterations(3);
V2K_BENCHMARK(PreparedInserts).Unit(benchmark::kMillisecond).Iterations(3);

int main(int argc, char **argv)
{
    // Qt's SQL drivers are plugins and need the application object, so it comes before any case
    // can open the database.
    QCoreApplication app(argc, argv);
    // Takes the benchmark flags out of argv, such as a filter that selects cases.
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, which fills the reporter's times. The names must match the registered
    // functions exactly; suffixes such as the minimum time are not part of them. If a filter left
    // out either side, nothing is printed. For example, 30 ms against 20 ms prints 1.50 and "met".
    reporter.PrintRatio("Name search, Nominativo", "SearchNominativo", "PlainNominativo", 1.5);
    reporter.PrintRatio("Name search, Ricerca Estesa", "SearchEstesa", "PlainEstesa", 1.5);
    reporter.PrintRatio("Customer import from dBase", "ImportDbf", "PreparedInserts", 1.5);
    benchmark::Shutdown();
    // The goals are only printed: a ratio over its goal does not change the exit code.
    return 0;
}
