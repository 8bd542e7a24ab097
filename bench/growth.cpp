// What a row costs to write as its table grows: a company grown from 10,000 to 100,000 to
// 1,000,000 articles of one supplier, each with its supplier code, a price in list 1 and stock
// (as the catalogue explorer's company is made), each step written by one EXECUTE BLOCK and
// timed; and registrations of ten stock lines (MAGAZZINO, whose triggers keep GIACENZE) or ten
// journal lines (PRIMANOTA, with their REGISTRO row), each in its own transaction, timed when
// their table holds 10,000, 100,000 and 1,000,000 rows (filled between the samples, untimed).
// The cost per row at the last size is compared with the first (goal: at most 1.3 times).
// V2K_BENCH_QUICK=1 keeps every size to a few hundred rows, so that CI only exercises the code.

#include "support/Bench.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

namespace {

using bench::Quick;

std::array<int, 3> Sizes()
{
    if (Quick()) return {200, 400, 800};
    return {10000, 100000, 1000000};
}
constexpr int Departments = 40;
constexpr int LinesPerRegistration = 10;

struct Fixture {
    TDati dati;

    Fixture()
    {
        bench::Connect(dati);
        dati.OpenPuntatori();
        db::Database &main = *dati.Database2;
        main.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                    "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (:I, 'R' "
                                    "|| :I, 'REPARTO ' || "
                                    ":I, 1); I = I + 1; END END")
                         .arg(Departments));
        main.ExecSQL(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)"));
        main.ExecSQL(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, MOLTIPLICATORE) VALUES ('ACQ', 'Acquisto', 1)"));
    }

    int Max(const char *sql) { return dati.Database2->SelectValue(QLatin1String(sql)).toInt(); }

    // Articles first + 1 .. last, each with its code of supplier 1, price and stock.
    void Articles(int first, int last)
    {
        dati.Database2->ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, OBSOLETO, CONFEZIONE) "
                "VALUES (:I, 'A' || :I, 'ARTICOLO ' || :I, MOD(:I, %3) + 1, 'N', 1); "
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (:I, :I, 1, "
                "'F' || :I, '<Standard>'); "
                "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE) VALUES (:I, 1, 12.2, 10); "
                "INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (:I, 1, MOD(:I, 7)); "
                "I = I + 1; END END")
                .arg(first + 1)
                .arg(last)
                .arg(Departments));
    }

    // Stock lines first + 1 .. last, ten to a registration, over the first 1,000 articles; with
    // `stock` their triggers keep GIACENZE, without it (the bulk before a sample) they do not.
    void StockLines(int first, int last, bool stock)
    {
        dati.Database2->ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE C INTEGER; BEGIN %4 WHILE (I <= %2) DO "
                "BEGIN "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA) VALUES (:I, (:I - 1) / %3 + 1, "
                "MOD(:I, 1000) + 1, IIF(MOD(:I, 3) = 0, 'VEN', 'ACQ'), MOD(:I, 4) + 1, 2, 1.5, 0, 0, "
                "'S'); I = I + 1; END END")
                .arg(first + 1)
                .arg(last)
                .arg(LinesPerRegistration)
                .arg(stock ? QString()
                           : QStringLiteral("C = RDB$SET_CONTEXT('USER_TRANSACTION', "
                                            "'V2K_NO_STOCK_TRIGGERS', '1');")));
    }

    // Journal lines first + 1 .. last with their registrations, ten lines to a registration.
    void JournalLines(int first, int last)
    {
        dati.Database2->ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN "
                "IF (MOD(:I - 1, %3) = 0) THEN INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) "
                "VALUES ((:I - 1) / %3 + 1, DATEADD(MOD(:I, 3000) DAY TO DATE '2020-01-01'), 'EUR'); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "VALUES (:I, (:I - 1) / %3 + 1, MOD(:I, 5) + 1, MOD(:I, 500) + 1, IIF(MOD(:I, 2) = 0, "
                "'D', 'A'), 10); I = I + 1; END END")
                .arg(first + 1)
                .arg(last)
                .arg(LinesPerRegistration));
    }
};

void Report(const char *what, const std::array<double, 3> &perRow)
{
    const double ratio = perRow.back() / perRow.front();
    std::printf("%s: the last step costs %.2f times the first a row (goal: at most 1.3) %s\n", what, ratio,
                ratio <= 1.3 ? "met" : "NOT MET");
    std::fflush(stdout);
}

// Grows the articles over the sizes from where they stand, each step timed whole.
void Articles(benchmark::State &state)
{
    Fixture &f = bench::Shared<Fixture>();
    for (auto _ : state) {
        const int base = f.Max("SELECT COALESCE(MAX(COD_ART), 0) FROM ARTICOLI");
        std::array<double, 3> perRow{};
        int from = base;
        for (size_t step = 0; step < Sizes().size(); ++step) {
            const int to = base + Sizes().at(step);
            QElapsedTimer timer;
            timer.start();
            f.Articles(from, to);
            perRow.at(step) = double(timer.nsecsElapsed()) / 1e3 / double(to - from);
            std::printf("articles of one supplier: %d -> %d, %.2f us a row\n", from - base, to - base,
                        perRow.at(step));
            from = to;
        }
        Report("articles of one supplier", perRow);
    }
}

// Registrations of ten lines each, every one in its own transaction as the program writes them,
// timed at each size of their table; the table grows between the samples by one block, untimed.
template <class Bulk, class One>
void Registrations(benchmark::State &state, const char *what, const char *maxSql, Bulk bulk, One one)
{
    Fixture &f = bench::Shared<Fixture>();
    const int sample = Quick() ? 3 : 100;
    for (auto _ : state) {
        int at = f.Max(maxSql);
        const int base = at;
        std::array<double, 3> perRow{};
        for (size_t step = 0; step < Sizes().size(); ++step) {
            bulk(f, at, base + Sizes().at(step));
            at = base + Sizes().at(step);
            QElapsedTimer timer;
            timer.start();
            for (int r = 0; r < sample; ++r, at += LinesPerRegistration)
                one(f, at, at + LinesPerRegistration);
            perRow.at(step) = double(timer.nsecsElapsed()) / 1e3 / double(sample * LinesPerRegistration);
            std::printf("%s: table of %d rows, %.2f us a row\n", what, at - base, perRow.at(step));
        }
        Report(what, perRow);
    }
}

void StockLines(benchmark::State &state)
{
    Registrations(
        state, "a registration's stock lines", "SELECT COALESCE(MAX(SERIEMAG), 0) FROM MAGAZZINO",
        [](Fixture &f, int from, int to) {
            if (to > from) f.StockLines(from, to, false);
        },
        [](Fixture &f, int from, int to) { f.StockLines(from, to, true); });
}

void JournalLines(benchmark::State &state)
{
    const auto lines = [](Fixture &f, int from, int to) {
        if (to > from) f.JournalLines(from, to);
    };
    Registrations(state, "a journal's lines", "SELECT COALESCE(MAX(SERIEPRIMA), 0) FROM PRIMANOTA", lines,
                  lines);
}

} // namespace

V2K_BENCHMARK(Articles).Iterations(1).Unit(benchmark::kSecond);
V2K_BENCHMARK(StockLines).Iterations(1).Unit(benchmark::kSecond);
V2K_BENCHMARK(JournalLines).Iterations(1).Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Console);
}
