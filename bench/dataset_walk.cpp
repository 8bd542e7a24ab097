// Datasets against plain QtSql on an embedded Firebird database:
// - walking every row of a large table through Table, and through a forward-only QSqlQuery;
// - appending and posting rows in one transaction through Table, and through prepared inserts;
// - the memory taken by opening the large table and reading its first 100 rows.
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace db;

namespace {

bool Quick()
{
    return qEnvironmentVariableIntValue("V2K_BENCH_QUICK") == 1;
}
int TableRows()
{
    return Quick() ? 500 : 200000;
}
int AppendRows()
{
    return Quick() ? 100 : 10000;
}

long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct Fixture {
    QTemporaryDir dir;
    Database database{QStringLiteral("Varnetica")};

    Fixture()
    {
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = dir.filePath(QStringLiteral("bench.fdb"));
        CreateFirebirdDatabase(alias);
        database.SetAlias(alias);
        database.Open();
        database.ExecSQL(
            QStringLiteral("CREATE TABLE ARTICOLI (COD_ART INTEGER NOT NULL PRIMARY KEY, "
                           "ID_ART VARCHAR(20), DESCRIZIONE VARCHAR(60), PREZZO DOUBLE PRECISION, "
                           "ULT_VAR DATE, REPARTO INTEGER)"));
        database.ExecSQL(
            QStringLiteral("CREATE TABLE NUOVI (COD_ART INTEGER NOT NULL PRIMARY KEY, "
                           "ID_ART VARCHAR(20), DESCRIZIONE VARCHAR(60), PREZZO DOUBLE PRECISION)"));
        database.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO ARTICOLI VALUES (:I, 'A' || :I, 'Articolo di prova numero ' "
                           "|| :I, :I * 1.25, CURRENT_DATE, MOD(:I, 40)); I = I + 1; END END")
                .arg(TableRows()));
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void WalkTable(benchmark::State &state)
{
    Database &database = Shared().database;
    for (auto _ : state) {
        Table table(&database, QStringLiteral("ARTICOLI"));
        table.Open();
        double sum = 0;
        for (; !table.Eof(); table.Next())
            sum += table.FieldByName(QStringLiteral("PREZZO")).AsFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TableRows());
}

void WalkPlainQuery(benchmark::State &state)
{
    Database &database = Shared().database;
    for (auto _ : state) {
        QSqlQuery query(database.Connection());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM ARTICOLI ORDER BY COD_ART"));
        double sum = 0;
        while (query.next())
            sum += query.value(3).toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TableRows());
}

void AppendThroughTable(benchmark::State &state)
{
    Database &database = Shared().database;
    for (auto _ : state) {
        database.ExecSQL(QStringLiteral("DELETE FROM NUOVI"));
        Table table(&database, QStringLiteral("NUOVI"));
        table.Open();
        database.StartTransaction();
        for (int i = 0; i < AppendRows(); ++i) {
            table.Append();
            table.FieldByName(QStringLiteral("COD_ART")).SetAsInteger(i);
            table.FieldByName(QStringLiteral("ID_ART")).SetAsString(QStringLiteral("N%1").arg(i));
            table.FieldByName(QStringLiteral("DESCRIZIONE")).SetAsString(QStringLiteral("Nuovo articolo"));
            table.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(i * 0.5);
            table.Post();
        }
        database.Commit();
    }
    state.SetItemsProcessed(state.iterations() * AppendRows());
}

void AppendThroughPreparedInserts(benchmark::State &state)
{
    Database &database = Shared().database;
    for (auto _ : state) {
        database.ExecSQL(QStringLiteral("DELETE FROM NUOVI"));
        database.StartTransaction();
        QSqlQuery insert(database.Connection());
        insert.prepare(
            QStringLiteral("INSERT INTO NUOVI (COD_ART, ID_ART, DESCRIZIONE, PREZZO) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < AppendRows(); ++i) {
            insert.bindValue(0, i);
            insert.bindValue(1, QStringLiteral("N%1").arg(i));
            insert.bindValue(2, QStringLiteral("Nuovo articolo"));
            insert.bindValue(3, i * 0.5);
            insert.exec();
        }
        insert.finish();
        database.Commit();
    }
    state.SetItemsProcessed(state.iterations() * AppendRows());
}

void OpenAndReadFirstRows(benchmark::State &state)
{
    Database &database = Shared().database;
    long grownKb = 0;
    for (auto _ : state) {
        const long before = ResidentKb();
        Table table(&database, QStringLiteral("ARTICOLI"));
        table.Open();
        for (int i = 0; i < 100 && !table.Eof(); ++i)
            table.Next();
        grownKb = std::max(grownKb, ResidentKb() - before);
    }
    state.counters["memory_MB"] = double(grownKb) / 1024.0;
}

} // namespace

BENCHMARK(WalkTable)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkPlainQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendThroughTable)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendThroughPreparedInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndReadFirstRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
