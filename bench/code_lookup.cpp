// A document form's look-ups over 200,000 articles against the plain reads they stand for:
// - LookupForm: types 100 codes into the code field of an open form whose grid has a lookup
//   column showing the article's description, Enter after each (each code checked on the
//   server, written to the line and shown with its description);
// - PreparedSelects: 100 executions of one prepared "SELECT ... WHERE COD_ART = ?", in one
//   read-only transaction as a driver loop runs them.
// Both start ready: the form open with its statements prepared, the driver loop with its
// statement prepared, so that the ratio compares a code typed, as the user pays it, with a row
// read (goal: at most 1.5, taken from TypedAgainstSelects, which runs the two in 15 interleaved
// pairs and prints the ratio of their medians, so that a busy moment of the machine does not fall
// on one side only). Both count the CPU time of their thread. Opening the form
// (datasets, grid, the look-up's list and statements) is a cost of its own that a driver loop
// does not have at all: OpenForm measures it apart, with no ratio. KeyFinds measures the
// field's server check alone. V2K_BENCH_QUICK=1 shrinks the table so that CI only exercises
// the code.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyLookup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include "support/Bench.h"
#include "support/Pairs.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int kCodes = 100;

int Articles()
{
    return bench::Quick() ? 500 : 200000;
}

// Codes spread over the whole table.
QString CodeAt(int i)
{
    const int number = 1 + int((qint64(i) * 7919 * 13 + 1) % Articles());
    return QStringLiteral("A%1").arg(number, 6, 10, QLatin1Char('0'));
}

struct Fixture {
    QTemporaryDir dir;
    db::Database database{QStringLiteral("Varnetica")};

    Fixture()
    {
        db::Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = dir.filePath(QStringLiteral("bench.fdb"));
        db::CreateFirebirdDatabase(alias);
        database.SetAlias(alias);
        database.Open();
        database.ExecSQL(QStringLiteral("CREATE TABLE ARTICOLI (COD_ART VARCHAR(20) NOT NULL PRIMARY KEY, "
                                        "DESCRIZIONE VARCHAR(60), PREZZO DOUBLE PRECISION)"));
        database.ExecSQL(
            QStringLiteral("CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, COD_ART VARCHAR(20))"));
        database.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO ARTICOLI VALUES ('A' || LPAD(:I, 6, '0'), "
                           "'Articolo di prova numero ' || :I, :I * 1.25); I = I + 1; END END")
                .arg(Articles()));
        database.ExecSQL(QStringLiteral("INSERT INTO RIGHE VALUES (1, 'A000001')"));
        bench::RecomputeStatistics(database);
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

double g_formMs = 0, g_plainMs = 0, g_pairsFormMs = 0, g_pairsPlainMs = 0;

// The form of the look-up: a line with its code field, and a grid with the description.
struct LookupWindow {
    db::Table articoli{&Shared().database, QStringLiteral("ARTICOLI")};
    db::Table righe{&Shared().database, QStringLiteral("RIGHE")};
    QWidget form; // goes before the datasets it shows
    ui::DBCodeField *code = nullptr;
    ui::DBGrid *grid = nullptr;

    LookupWindow()
    {
        righe.AddLookupField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 60, &articoli,
                             QStringLiteral("COD_ART"), QStringLiteral("COD_ART"),
                             QStringLiteral("DESCRIZIONE"));
        articoli.Open();
        righe.Open();
        auto *layout = new QVBoxLayout(&form);
        code = new ui::DBCodeField(&form);
        code->SetField(&righe, QStringLiteral("COD_ART"));
        code->SetLookup(&articoli, QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
        layout->addWidget(code);
        grid = new ui::DBGrid(&form);
        grid->SetDataset(&righe);
        grid->SetColumns({{QStringLiteral("COD_ART"), {}}, {QStringLiteral("DESCRIZIONE"), {}}});
        grid->SetEditable(true);
        layout->addWidget(grid);
        form.show();
    }

    // Types the codes as a user does, each written when Enter is pressed. The time counted is the
    // whole of what the user waits for, from the code put in the edit to the line showing its
    // description: the edit laying out the text typed, the check on the server, the code shown
    // again, the Enter key through the field and the edit, and no list left open.
    bool Type(int codes, double *programMs = nullptr)
    {
        righe.Edit();
        double ms = 0;
        QLineEdit *edit = code->CodeEdit();
        for (int i = 0; i < codes; ++i) {
            const QString typed = CodeAt(i);
            const double start = bench::ThreadCpuMs();
            // The code typed: the edit's text and the signal the keys give, as a scanner or a
            // paste brings it.
            edit->setText(typed);
            Q_EMIT edit->textEdited(typed);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            if (code->List() != nullptr || edit->text() != typed || GetText(code->GetField()) != typed)
                return false;
            benchmark::DoNotOptimize(code->DescriptionLabel()->text());
            benchmark::DoNotOptimize(grid->model()->index(0, 1).data());
            ms += bench::ThreadCpuMs() - start;
        }
        righe.Cancel();
        if (programMs != nullptr) *programMs += ms;
        return true;
    }

    static QString GetText(const db::Field *field)
    {
        return field != nullptr ? field->AsString() : QString();
    }
};

void LookupForm(benchmark::State &state)
{
    ui::DialogScript script; // an unknown code would show a message instead of waiting
    LookupWindow window;
    if (!window.Type(1)) state.SkipWithError("code refused"); // its statements prepared
    double totalMs = 0;
    for (auto _ : state) {
        if (!window.Type(kCodes, &totalMs)) state.SkipWithError("code refused");
    }
    g_formMs = totalMs / double(state.iterations());
}

void OpenForm(benchmark::State &state)
{
    ui::DialogScript script;
    for (auto _ : state) {
        LookupWindow window;
        if (!window.Type(1)) state.SkipWithError("code refused");
    }
}

// The field's check on the server alone (its prepared "= ?" read), so that what the typed code
// costs beyond it (the edit, the line written, the grid, the description shown) can be told.
void KeyFinds(benchmark::State &state)
{
    ui::KeyLookup lookup(&Shared().database, QStringLiteral("ARTICOLI"), QStringLiteral("COD_ART"),
                         QStringLiteral("DESCRIZIONE"));
    for (auto _ : state)
        for (int i = 0; i < kCodes; ++i)
            benchmark::DoNotOptimize(lookup.Find(CodeAt(i)));
}

// The plain side: the codes read by one prepared "= ?" select in one read-only transaction, as a
// driver loop runs them, timed code by code from the code in hand to its description read, as
// the form's side is, so that both pay the same clock reads. Returns the milliseconds.
double SelectCodes(int codes)
{
    db::Database &database = Shared().database;
    db::Transaction reads(database, db::Database::Access::ReadOnly);
    QSqlQuery query =
        database.Prepare(QStringLiteral("SELECT COD_ART, DESCRIZIONE FROM ARTICOLI WHERE COD_ART = ?"));
    double ms = 0;
    for (int i = 0; i < codes; ++i) {
        const QString typed = CodeAt(i);
        const double start = bench::ThreadCpuMs();
        query.bindValue(0, typed);
        query.exec();
        if (!query.next()) return -1;
        benchmark::DoNotOptimize(query.value(1));
        ms += bench::ThreadCpuMs() - start;
    }
    query = QSqlQuery();
    reads.Commit();
    return ms;
}

void PreparedSelects(benchmark::State &state)
{
    double totalMs = 0;
    for (auto _ : state) {
        const double ms = SelectCodes(kCodes);
        if (ms < 0) state.SkipWithError("code not found");
        totalMs += ms;
    }
    g_plainMs = totalMs / double(state.iterations());
}

// The goal's ratio: the form and the plain reads in interleaved pairs, the medians of each side.
void TypedAgainstSelects(benchmark::State &state)
{
    ui::DialogScript script;
    LookupWindow window;
    if (!window.Type(1) || SelectCodes(1) < 0) state.SkipWithError("code refused"); // prepared
    bench::RunPairs(
        state, "form_ms", 1.5,
        [&] {
            double ms = 0;
            if (!window.Type(kCodes, &ms)) state.SkipWithError("code refused");
            return ms;
        },
        [] { return SelectCodes(kCodes); });
    g_pairsFormMs = state.counters["form_ms"];
    g_pairsPlainMs = state.counters["raw_ms"];
}

} // namespace

int main(int argc, char **argv)
{
    bench::Main(argc, argv, bench::App::Gui, [] {
        bench::Register("LookupForm", LookupForm).Unit(benchmark::kMillisecond);
        bench::Register("OpenForm", OpenForm).Unit(benchmark::kMillisecond);
        bench::Register("KeyFinds", KeyFinds).Unit(benchmark::kMillisecond);
        bench::Register("PreparedSelects", PreparedSelects).Unit(benchmark::kMillisecond);
        bench::Register("TypedAgainstSelects", TypedAgainstSelects)
            .Iterations(15)
            .UseManualTime()
            .Unit(benchmark::kMillisecond);
    });
    if (g_plainMs > 0)
        std::printf("look-up form / prepared selects, run apart: %.2f ms / %.2f ms = %.2f\n", g_formMs,
                    g_plainMs, g_formMs / g_plainMs);
    if (g_pairsPlainMs > 0)
        std::printf("look-up form / prepared selects, medians of interleaved pairs: %.2f ms / %.2f ms = %.2f "
                    "(goal <= 1.5)\n",
                    g_pairsFormMs, g_pairsPlainMs, g_pairsFormMs / g_pairsPlainMs);
    return 0;
}
