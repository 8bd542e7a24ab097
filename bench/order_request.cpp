// A customer commitment posted by the request window (orders::CreaDocumento: its number and three
// counters in one settings transaction, then REGISTRO, FATTURE, PRIMANOTA and MAGAZZINO priced
// from the sales lists), against the same reads and writes run raw with prepared statements in
// one transaction (goal: at most 1.5x).

// V2K_BENCH_QUICK=1 runs each once so that CI only exercises the code.

#include "app/Dati.h"
#include "orders/Richieste.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A company with one customer, one document model and 2,000 priced articles. Both benchmarks add
// documents to it and nothing removes them, so the tables grow during the run.
struct Fixture {
    TDati dati;

    Fixture()
    {
        bench::OpenCompany(dati);
        // The rows refer to each other by code: MODELLOIMP names model IM, which names reason VEN
        // and counter IMPEGNI. The customer uses sales list 2 and the model list 1, so a price of
        // 9 shows that the customer's list was used. The first statement is a plain UPDATE and
        // needs the settings row to exist already.
        bench::ExecAll(
            *dati.Database2,
            {
                "UPDATE PUNTATORI SET DIVISA = 'EUR', MODELLOIMP = 'IM', MAGRIF = 1, PROTOCOLLO = 0, "
                "SERIEPRIMA = 0, SERIEMAG = 0",
                "UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, "
                "2) "
                "MATCHING (DIV)",
                "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
                "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (10, 'Clienti', 'Clienti')",
                "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, DIVISA, LISTINO) VALUES (1, 'Rossi', 'EUR', 2)",
                "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', "
                "'Scarico', -1)",
                "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, LISTINO) VALUES "
                "('IM', 'Impegnativo', 'Impegnativo', 'VEN', 'IMPEGNI', '', 1)",
                "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('IMPEGNI', 0)",
                // A catalogue of articles, each with its code row and three sales lists.
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN INSERT INTO "
                "ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, SCORTAMIN) VALUES (:I, 'A' || :I, 'Articolo', "
                "1, "
                "0); INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, DIVISA) VALUES (:I, :I, 'C' || :I, "
                "'EUR'); "
                "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
                "PREZZOIC) "
                "VALUES (:I, 1, '', 0, :I, 'EUR', 10, 12.2); INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, "
                "COD_PER, COD_ALT, DIVISA, PREZZOIE, PREZZOIC) VALUES (:I, 2, '', 0, :I, 'EUR', 9, 10.98); "
                "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
                "PREZZOIC) "
                "VALUES (:I, 3, '', 0, :I, 'EUR', 8, 9.76); I = I + 1; END END",
            });
        bench::RecomputeStatistics(*dati.Database2);
        // The settings were changed by SQL, behind the back of the dataset, so it is read again
        // before CreaDocumento relies on it.
        dati.Puntatori->Refresh();
        TDati::OpenShared(dati.Divise);
    }

    // Articles handed out so far. The counter lives in the shared fixture, so the second benchmark
    // goes on where the first stopped instead of asking for the same articles again.
    int articolo = 0;
    // Gives 1 to 2000 and starts over: a counter of 0 gives 1, 1999 gives 2000 and 2000 gives 1
    // again. The limit must match the number of articles inserted above.
    int Prossimo() { return articolo++ % 2000 + 1; }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

void CreaDocumento(benchmark::State &state)
{
    Fixture &f = Shared();
    // The request is filled once and only the article changes in the loop, so the time measured is
    // that of the posting.
    orders::Richiesta r;
    r.ordine = false;
    r.soggetto = 1;
    // StatementiDiretti writes the same quantity as one package of 2, and the date below is also
    // the same there. Change them in both places.
    r.quantita = 2;
    r.oggi = QDate(2026, 6, 1);
    for (auto _ : state) {
        r.codAlt = f.Prossimo();
        benchmark::DoNotOptimize(orders::CreaDocumento(f.dati, r));
    }
}

// The same reads and writes, prepared in one transaction for each commitment.
void StatementiDiretti(benchmark::State &state)
{
    // Preparation happens inside the loop, so each commitment pays for its twelve statements as
    // well as for running them. Moving them out would make the comparison stricter.
    Fixture &f = Shared();
    db::Database &main = *f.dati.Database2;
    const QDateTime giorno(QDate(2026, 6, 1), QTime(0, 0));
    for (auto _ : state) {
        const int alt = f.Prossimo();
        db::Transaction transazione(main);
        QSqlQuery modello = main.Prepare(QStringLiteral(
            "SELECT CODICE, PUNTATORE, SERIE, CAUSALE, TIPO, LISTINO FROM MODELLI WHERE CODICE = ?"));
        QSqlQuery listino = main.Prepare(QStringLiteral("SELECT LISTINO FROM CLIENTI WHERE COD_CLI = ?"));
        QSqlQuery numero = main.Prepare(QStringLiteral("EXECUTE PROCEDURE PROGRESSIVO(?, ?, 'W')"));
        QSqlQuery contatori =
            main.Prepare(QStringLiteral("EXECUTE PROCEDURE PRENDIPUNTATORI(1, 1, 1, 0, 0)"));
        QSqlQuery causale = main.Prepare(QStringLiteral("SELECT TIPO_MOV FROM CODMAG WHERE ID_MAG = ?"));
        QSqlQuery mastro = main.Prepare(
            QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ? ORDER BY COD_MAS"));
        // The outer joins keep the code row even when the article, department or VAT rate is
        // missing. One statement reads what the movement needs.
        QSqlQuery articolo = main.Prepare(QStringLiteral(
            "SELECT l.COD_ART, a.COD_REP, a.DESCRIZ, r.COD_IVA, i.ALI_IVA FROM LISTFOR l LEFT JOIN "
            "ARTICOLI a ON a.COD_ART = l.COD_ART LEFT JOIN REPARTI r ON r.COD_REP = a.COD_REP LEFT "
            "JOIN IVA i ON i.COD_IVA = r.COD_IVA WHERE l.COD_ALT = ?"));
        // Reads the prices of the article in its sales lists together with their periods: three
        // rows per article in this company.
        QSqlQuery prezzi = main.Prepare(QStringLiteral(
            "SELECT l.LISTINO, l.COD_ALT, l.COD_PER, c.COD_PER, c.INIZIO, c.FINE, l.PREZZOIC, l.PREZZOIE, "
            "l.SCONTO1, "
            "l.SCONTO2, l.DIVISA FROM LISTCLI l LEFT JOIN CALENDARI c ON c.COD_PER = l.COD_PER WHERE "
            "l.COD_ART = "
            "(SELECT COD_ART FROM LISTFOR WHERE COD_ALT = ?) ORDER BY l.COD_ART, l.LISTINO, l.ID_FOR, "
            "l.COD_PER"));
        QSqlQuery registro = main.Prepare(
            QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) "
                           "VALUES (?, ?, ?, 'EUR', 'Documento')"));
        QSqlQuery fattura = main.Prepare(QStringLiteral(
            "INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, SERIE, TIPODOC, "
            "PRESTAZIONE, "
            "CODICE, SOGGETTO, IVASOSPESA, PAGAMENTO, AGENTE, INOLTRATO) VALUES (?, ?, 'IM', ?, ?, 'A', "
            "'Impegnativo', 'N', 1, 'Clienti', 'N', 0, 0, '')"));
        QSqlQuery primanota = main.Prepare(QStringLiteral(
            "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, SEGNO) VALUES "
            "(?, ?, 10, 1, 'Impegnativo', 'D')"));
        // Quantity, price and tax are fixed in the text: one package of 2 at 9, or 10.98 with 22
        // per cent, which is list 2 of the fixture. Other prices there would make this row differ
        // from the one that CreaDocumento writes.
        QSqlQuery riga = main.Prepare(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, DIVISA, CODICEARTICOLO, CODICEPRODOTTO, "
            "CORRISPONDENTE, "
            "CALCOLA, ID_MAG, MAGAZZINO, COD_REP, COD_IVA, COLLI, CONFEZIONE, COLLIOMAGGIO, "
            "CONFEZIONEOMAGGIO, "
            "RIGOLIBERO, UNITARIOIE, UNITARIOIC) VALUES (?, ?, 'EUR', ?, ?, 0, 'N', 'VEN', 1, 1, 1, 1, 2, 1, "
            "0, "
            "'Articolo', 9, 10.98)"));
        bench::Exec(modello, {QStringLiteral("IM")});
        bench::Exec(listino, {1});
        bench::Exec(numero, {QStringLiteral("IMPEGNI"), QStringLiteral("SerieA")});
        // The procedure returns its number as a row, so next must come before value. The document
        // number n and the counter k are needed by the inserts below, hence the calls at the
        // start.
        numero.next();
        const int n = numero.value(0).toInt();
        bench::Exec(contatori, {});
        contatori.next();
        // One value serves as PROTOCOLLO, SERIEPRIMA and SERIEMAG. This holds because the fixture
        // sets the three counters to 0 and they advance together.
        const int k = contatori.value(0).toInt();
        bench::Exec(causale, {QStringLiteral("VEN")});
        bench::Exec(mastro, {QStringLiteral("Clienti")});
        bench::Exec(articolo, {alt});
        articolo.next();
        bench::Exec(prezzi, {alt});
        // The rows are fetched and dropped: reading them is part of the work compared, while the
        // price is already fixed in the insert.
        while (prezzi.next()) {}
        bench::Exec(registro, {k, giorno, giorno});
        bench::Exec(fattura, {k, k, giorno, n});
        bench::Exec(primanota, {k, k});
        // The code number also stands in for the article number, as the fixture gives both the
        // same value.
        bench::Exec(riga, {k, k, alt, alt});
        // Numbers and rows are committed together, so a commitment costs a single commit here.
        transazione.Commit();
    }
}

} // namespace

// A fixed count gives both functions the same number of documents, so the tables grow by the same
// amount under each.
V2K_BENCHMARK(CreaDocumento).Unit(benchmark::kMillisecond).Iterations(200);
V2K_BENCHMARK(StatementiDiretti).Unit(benchmark::kMillisecond).Iterations(200);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object and before the first benchmark builds the fixture, so that
    // the company is created under the temporary folder and not among the user's data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Impegnativo", "CreaDocumento", "StatementiDiretti", 1.5);
    benchmark::Shutdown();
    return 0;
}
