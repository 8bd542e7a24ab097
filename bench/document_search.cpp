// The document search without filters (orders::ElencoDocumenti: the list of every customer
// document with its calculated fields, its first screen of 40 rows, and "Totale Selezione")
// against the same two SELECTs through a plain QSqlQuery, with the names of the shown rows from
// a QHash (goal: at most 1.5x, the median of interleaved pairs). 50,000 documents with 500,000 stock lines,
// 20,000 customers, 5,000 of the documents commitments; V2K_BENCH_QUICK=1 shrinks the sizes so that CI only
// exercises the code.

#include "app/Dati.h"
#include "orders/RicercaDocumenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QHash>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;
int Documents()
{
    return Quick() ? 500 : 50000;
}
int Customers()
{
    return Quick() ? 200 : 20000;
}
constexpr int kLines = 10;
constexpr int kScreen = 40;

struct Fixture {
    TDati dati;

    Fixture()
    {
        bench::OpenCompany(dati);
        db::Database &main = *dati.Database2;
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', MODELLOIMP = 'IM'",
                 "UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', "
                 "1, 2)",
                 "UPDATE OR INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, 'Crediti "
                 "v/clienti', "
                 "'Clienti', "
                 "'Patrimoniale')",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        dati.Puntatori->Refresh();
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE C INTEGER = 1; BEGIN WHILE (C <= %1) DO BEGIN "
                           "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, CITTA) VALUES (:C, :C, "
                           "'Cliente ' || :C, 'Siena'); C = C + 1; END END")
                .arg(Customers()));
        // Every tenth document is a commitment.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE D INTEGER = 1; DECLARE L INTEGER; BEGIN WHILE (D <= %1) DO BEGIN "
                "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG) VALUES (:D, 'EUR', 'Documento'); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, "
                "AVERE) "
                "VALUES (:D, :D, 1, 1 + MOD(:D, %2), 'D', 122, 122, 0); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, TIPODOC, NUMDOC, "
                "SERIE, "
                "DATADOC, TOTALE, IMPONIBILE, IMPOSTA, ESENTI) VALUES (:D, :D, 'Clienti', 1 + MOD(:D, %2), "
                "CASE WHEN MOD(:D, 10) = 0 THEN 'IM' ELSE 'FT' END, 'Fattura', :D, 'A', DATEADD(MOD(:D, 365) "
                "DAY "
                "TO DATE '2026-01-01'), 122, 100, 22, 0); "
                "L = 0; WHILE (L < %3) DO BEGIN "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                "CONFEZIONE, "
                "CALCOLA, DIVISA, UNITARIOIE) VALUES (:D * 10 + :L, :D, 1, 'VEN', 1, 1, 1, 'S', 'EUR', 10); "
                "L = L + 1; END D = D + 1; END END")
                .arg(Documents())
                .arg(Customers())
                .arg(kLines));
        bench::RecomputeStatistics(main);
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// The program's search, its first screen and its total, on one list kept by the form.
struct Ricerca {
    db::Query lista, totale, righe;
    orders::ElencoDocumenti elenco;

    explicit Ricerca(Fixture &fixture)
        : lista(fixture.dati.Database2), totale(fixture.dati.Database2), righe(fixture.dati.Database2),
          elenco(fixture.dati, lista, totale, righe)
    {
        elenco.divisa = QStringLiteral("EUR");
    }

    void operator()()
    {
        elenco.Cerca(orders::FiltriDocumenti{});
        int mostrate = 0;
        for (lista.First(); !lista.Eof() && mostrate < kScreen; lista.Next(), ++mostrate)
            benchmark::DoNotOptimize(lista.FieldByName(QStringLiteral("Nominativo")).AsString());
        benchmark::DoNotOptimize(elenco.TotaleSelezione());
    }
};

void QueryDiretta(Fixture &fixture, const orders::ComandiRicerca &comandi)
{
    db::Database &main = *fixture.dati.Database2;
    auto testo = [](QStringList righe) {
        return righe.join(QLatin1Char(' ')).replace(QStringLiteral(":SOGG"), QStringLiteral("?"));
    };
    db::Transaction reads(main, db::Database::Access::ReadOnly);
    QHash<int, QString> nomi;
    QSqlQuery c = main.Run(QStringLiteral("SELECT COD_CLI, NOMINATIVO FROM CLIENTI"));
    while (c.next())
        nomi.insert(c.value(0).toInt(), c.value(1).toString());
    QSqlQuery q = main.Run(testo(comandi.lista), {QStringLiteral("Clienti")}, false);
    for (int i = 0; i < kScreen && q.next(); ++i)
        benchmark::DoNotOptimize(nomi.value(q.value(12).toInt()));
    QSqlQuery t = main.Run(testo(comandi.totale), {QStringLiteral("Clienti")});
    if (t.next()) benchmark::DoNotOptimize(t.value(0).toDouble());
}

// The two sides interleaved.
void RicercaDocumenti(benchmark::State &state)
{
    Fixture &fixture = Shared();
    Ricerca ricerca(fixture);
    const orders::ComandiRicerca comandi = orders::ComponiRicerca(orders::FiltriDocumenti{}, 0);
    bench::TimePairs(
        state, "Document search",
        [&] {
            // Both sides end with their cursors released, as the floor's queries are when it
            // returns: a list left open keeps its sort in the server's temporary space, and the
            // other side's sort would then go to a file.
            return bench::Misura([&] {
                ricerca();
                ricerca.lista.Close();
                ricerca.totale.Close();
            });
        },
        [&] { return bench::Misura([&] { QueryDiretta(fixture, comandi); }); }, 1.5);
}

} // namespace

V2K_BENCHMARK(RicercaDocumenti).Unit(benchmark::kMillisecond).UseManualTime().Iterations(11);

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Console);
}
