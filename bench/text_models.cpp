// The text-mode document models: the model-3 byte stream of a long document, read from its
// buffer table of lines in the local store and written to a file sink, against a hand-written
// loop over a plain QSqlQuery of the same rows that appends the same fields to one QByteArray
// written once (goal: at most 1.5 times). V2K_BENCH_QUICK=1 shrinks the document so that CI
// only exercises the code.

#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/FixedWidth.h"
#include "printing/TextModels.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Both sides turn the same rows of one SQLite table into bytes, write them to the same file and
// return their elapsed milliseconds. Model3Stream runs them in pairs over a fixture built on first
// use, swapping which side goes first, and reports both medians and their ratio as counters. Goal
// is only shown beside the ratio: missing it does not fail the run. The hand-written side produces
// the line fields alone, while the stream side is also given the heading, VAT and packaging data
// from Testata.
constexpr double Goal = 1.5;

using bench::Quick;

int Lines()
{
    return Quick() ? 50 : 2000;
}

// Members are destroyed in reverse order, so database goes before dir removes the folder holding
// its file. Keep dir declared first.
struct Fixture {
    QTemporaryDir dir;
    db::Database database{QStringLiteral("BenchLocal")};
    QString sink;

    Fixture()
    {
        db::Alias alias;
        alias.name = QStringLiteral("Local");
        alias.engine = db::Engine::SQLite;
        alias.database = dir.filePath(QStringLiteral("local.sqlite"));
        database.SetAlias(alias);
        database.Open();
        database.ExecSQL(QStringLiteral(
            "CREATE TABLE DocMov (Rigo INTEGER PRIMARY KEY, Interno TEXT, DescrizioneEstesa TEXT, Um TEXT, "
            "Colli INTEGER, Confezione REAL, UnitarioIE REAL, Sc1 REAL, Sc2 REAL, Sc3 REAL, Sc4 REAL, "
            "ImportoIE REAL, CIva TEXT, Ean TEXT, Cod_Imb INTEGER)"));
        // One transaction around the inserts spares SQLite a commit to disk for each row.
        database.StartTransaction();
        QSqlQuery insert(database.Connection());
        insert.prepare(
            QStringLiteral("INSERT INTO DocMov VALUES (?, ?, ?, 'PZ', ?, 6, ?, 10, 5, 0, 0, ?, '22', "
                           "'8001234567890', 1)"));
        // Six values are bound per row, in the order of the question marks; the other nine columns
        // are literals in the statement.
        for (int i = 1; i <= Lines(); ++i) {
            insert.addBindValue(i);
            insert.addBindValue(QStringLiteral("ART%1").arg(i % 300));
            insert.addBindValue(QStringLiteral("Articolo di prova numero %1").arg(i));
            insert.addBindValue(1 + i % 7);
            insert.addBindValue(1.25 + i % 13);
            // Packages times 6 pieces times price, less 10 and then 5 percent (0.90 × 0.95 =
            // 0.855). Row 1 gives 2 × 6 × 2.25 × 0.855 = 23.085.
            insert.addBindValue((1 + i % 7) * 6 * (1.25 + i % 13) * 0.855);
            insert.exec();
        }
        database.Commit();
        sink = dir.filePath(QStringLiteral("stampante"));
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

printing::DocumentoTesto Testata()
{
    printing::DocumentoTesto d;
    d.testata = {{"Numero", 12},
                 {"Serie", QStringLiteral("A")},
                 {"Data", QDate(2026, 12, 14)},
                 {"Imponibile", 1000.0},
                 {"Imposta", 220.0},
                 {"Totale", 1220.0}};
    d.iva << QVariantHash{{"Cod_Iva", 1}, {"Imponibile", 1000.0}, {"ImponibileNetto", 1000.0},
                          {"Iva", 22},    {"Imposta", 220.0},     {"IdIva", QStringLiteral("22")}};
    d.intestatario = QStringLiteral("Rossi Mario");
    // Key 1 matches the Cod_Imb of the inserted rows, and CT is the text the hand-written loop
    // adds as a literal.
    d.imballi.insert(1, QStringLiteral("CT"));
    return d;
}

void WriteSink(const QByteArray &bytes)
{
    // Both sides share this path, so truncating keeps a shorter output from ending in the tail of
    // a longer one.
    QFile file(Shared().sink);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

double StreamFromBuffer()
{
    QElapsedTimer clock;
    clock.start();
    // Opening the table counts towards the time, just as running the query does on the other side.
    db::Table righe(&Shared().database, QStringLiteral("DocMov"));
    righe.Open();
    printing::DocumentoTesto d = Testata();
    d.righe = printing::RigheTesto(righe);
    WriteSink(printing::StreamModello3(d));
    return double(clock.nsecsElapsed()) / 1e6;
}

// The same line fields, formatted alike, appended by hand.
double HandWrittenLoop()
{
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query(Shared().database.Connection());
    // Has to come before exec to take effect; it lets the driver drop rows already read.
    query.setForwardOnly(true);
    query.exec(
        QStringLiteral("SELECT Interno, DescrizioneEstesa, Um, Colli, Confezione, UnitarioIE, Sc1, Sc2, "
                       "ImportoIE, CIva FROM DocMov ORDER BY Rigo"));
    QByteArray bytes;
    while (query.next()) {
        const double colli = query.value(3).toDouble();
        // Texts are cut and padded to a fixed width, but numbers are only padded, so a wider
        // number would push the rest of its line to the right.
        const QString line =
            QLatin1Char(' ') + query.value(0).toString().left(16).leftJustified(16) +
            query.value(1).toString().left(50).leftJustified(50) + QString(9, QLatin1Char(' ')) +
            QStringLiteral("CT ") + FormatFloat(QStringLiteral("###00"), colli).rightJustified(6) +
            FormatFloat(QStringLiteral("####0.00"), colli * query.value(4).toDouble()).rightJustified(12) +
            QStringLiteral("   ") + query.value(2).toString().left(2) + QString(5, QLatin1Char(' ')) +
            FormatFloat(QStringLiteral("###,##0.000"), query.value(5).toDouble()).rightJustified(10) +
            QString(5, QLatin1Char(' ')) +
            QString(FormatFloat(QStringLiteral("##0"), query.value(6).toDouble()) + QStringLiteral("%+") +
                    FormatFloat(QStringLiteral("##0"), query.value(7).toDouble()) + QLatin1Char('%'))
                .leftJustified(16) +
            FormatFloat(QStringLiteral("###,###,##0.00"), query.value(8).toDouble()).rightJustified(15) +
            QStringLiteral("   ") + query.value(9).toString();
        bytes += io::ToWindows1252(line);
        bytes.append("\x0A\x0D", 2);
    }
    WriteSink(bytes);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Sorts its own copy, so the caller's run order survives. The list must not be empty. Nine values
// give the one at index 4; an even count averages the middle two, so 1, 2, 4, 8 gives 3.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Model3Stream(benchmark::State &state)
{
    // Builds the fixture here, or the first timed call would include filling the table.
    Shared();
    StreamFromBuffer(); // warm both paths once
    HandWrittenLoop();
    std::vector<double> subject, baseline;
    for (auto _ : state) {
        // The size is the number of pairs already done, so even-numbered pairs start with the
        // stream: five of the nine.
        const bool subjectFirst = subject.size() % 2 == 0;
        double s = 0, b = 0;
        if (subjectFirst) s = StreamFromBuffer();
        b = HandWrittenLoop();
        if (!subjectFirst) s = StreamFromBuffer();
        subject.push_back(s);
        baseline.push_back(b);
        // The library expects seconds, while s is in milliseconds.
        state.SetIterationTime(s / 1000.0);
    }
    state.counters["stream_ms"] = Median(subject);
    state.counters["baseline_ms"] = Median(baseline);
    state.counters["ratio"] = Median(subject) / Median(baseline);
    state.counters["goal"] = Goal;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins, which needs an application object before the fixture
    // opens its database.
    QCoreApplication app(argc, argv);
    // Manual time makes the library report what SetIterationTime was given, the stream side alone,
    // and not the whole pair.
    bench::Register("Model3Stream", &Model3Stream)
        .UseManualTime()
        .Iterations(9)
        .Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
