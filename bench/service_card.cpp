// Registering a service card of 40 parts (half on order, half fitted, each placed on the model's
// board) with 1,000,000 movements and 200,000 cards on file, against the same rows written by
// prepared statements in one transaction: the card, 40 movements, 40 card details, 40 board
// positions and, for each of its two documents, the registration, header and journal line
// (goal: at most 1.5x). The big tables are filled on the server before either side runs.
// V2K_BENCH_QUICK=1 runs each once on small tables so that CI only exercises the code.

#include "app/Dati.h"
#include "service/Schede.h"
#include "support/Invoices.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;

// The same number stands as a literal 40 in the fixture's SQL, in the loop that creates the
// articles and in MOD(:I, 40) of the movements. They must change together, because part i of a
// card refers to article i.
constexpr int kParti = 40;
// The rows on file start far above the counters, so that the cards registered never meet them.
constexpr int kBase = 100000000;

// Must not fall below SchedeInArchivio(): each card on file gets a detail row pointing to the
// movement with the same offset from kBase. Both sizes give five movements to a card (1,000,000
// over 200,000, or 5000 over 1000).
int Movimenti()
{
    return Quick() ? 5000 : 1000000;
}

int SchedeInArchivio()
{
    return Quick() ? 1000 : 200000;
}

// The master rows go to the base constructor as a list of statements, so they are in place when
// the body adds the bulk rows. Two inherited counters keep the iterations apart: numero numbers
// the cards built by Scheda(), chiave gives the keys of the rows written directly.
struct Fixture : bench::InvoiceCompany {
    Fixture()
        : InvoiceCompany({
              "UPDATE OR INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA) VALUES (1, 'Ricambi', 1) "
              "MATCHING (COD_REP)",
              "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', "
              "'Vendita', 'Scarico', 'Vendita', -1)",
              "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, AMMINISTRATIVO) VALUES (1, 'Sede', 'N')",
              "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, SERIE) VALUES ('IMP', 'Impegno', "
              "'Impegnativo', 'VEN', 'B')",
              "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, LISTINO) VALUES ('RIC', 'Ricambi', "
              "'Scarico', 'VEN', 1)",
              "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('SCH', 0)",
              "INSERT INTO PRODFINITI (MODELLO, MARCA, CATEGORIA, POSIZIONE, TELAIO) VALUES ('TV100', "
              "'Marca', 1, 'P1', 'T1')",
              "INSERT INTO DETTPROD (MODELLO, TIPO, DIVISA, COMPENSO) VALUES ('TV100', 'G', 'EUR', 30)",
              "INSERT INTO ASSISTENZE (CODICE, NOME, CODICELAB) VALUES ('CEN', 'Centro', 'L01')",
              "INSERT INTO DETTASS (CODICE, TIPO, PREZZO, VARPERC, MAGAZZINO) VALUES ('CEN', 'G', "
              "'Acquisto', 10, 1)",
              "UPDATE PUNTATORI SET PROGRESSIVOSCHEDA = 'SCH', MODELLOIMP = 'IMP', MODELLORICAMBI = 'RIC', "
              "MAGRIF = 1",
              "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 40) DO BEGIN INSERT INTO "
              "ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'R' || :I, 'Ricambio ' || :I, 1); "
              "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, PREZZOIE, DIVISA) VALUES (:I, :I, 'F-' || "
              ":I, 10 + :I, 'EUR'); I = I + 1; END END",
          })
    {
        db::Database &main = *dati.Database2;
        // Only the rows matter here: the stock triggers are skipped, as the year-end closing does.
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE X INTEGER; BEGIN "
                           "X = RDB$SET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS', '1'); "
                           "WHILE (I <= %1) DO BEGIN INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, ID_MAG, "
                           "CODICEARTICOLO, CODICEPRODOTTO, MAGAZZINO, COLLI, CONFEZIONE, UNITARIOIE, "
                           "UNITARIOIC, CALCOLA) VALUES (%2 + :I, %2 + MOD(:I, %3) + 1, 'VEN', MOD(:I, 40) + "
                           "1, MOD(:I, 40) + 1, 1, 1, 1, 10, 12.2, 'S'); I = I + 1; END END")
                .arg(Movimenti())
                .arg(kBase)
                .arg(SchedeInArchivio()));
        main.ExecSQL(QStringLiteral(
                         "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                         "INSERT INTO SCHEDE (SERIEPRIMA, SERIESCARICO, NUMERO, ANNO, COD_ASS, COD_ART, "
                         "COD_CLI, ENTRATA, TIPO_INT, STATO_LAV, DIVISA, MATRICOLA) VALUES (%2 + :I, 0, :I, "
                         "2000 + MOD(:I, 20), 'CEN', 'TV100', 1, DATEADD(MOD(:I, 7000) DAY TO DATE "
                         "'2005-01-01'), 'G', 'AC', 'EUR', 'M' || :I); "
                         "INSERT INTO DETTSCHEDE (SERIEPRIMA, SERIEMAG, POSIZIONE) VALUES (%2 + :I, %2 + :I, "
                         "'P'); I = I + 1; END END")
                         .arg(SchedeInArchivio())
                         .arg(kBase));
        // Done after the bulk inserts: Firebird does not keep index selectivity current as rows
        // arrive, and the optimizer would plan on the figures of nearly empty tables.
        bench::RecomputeStatistics(main);
        // The statements above changed PUNTATORI behind the dataset's back; it is read again so
        // that the counter, models and warehouse set there are seen.
        dati.Puntatori->Refresh();
        OpenShared({dati.Divise});
    }

    // A new card of model TV100 for customer 1 with 40 parts, half on order, half fitted.
    std::unique_ptr<std::pair<service::Scheda, QList<service::Ricambio>>> Scheda()
    {
        service::Schede schede(dati);
        auto card = std::make_unique<std::pair<service::Scheda, QList<service::Ricambio>>>();
        service::Scheda &s = card->first;
        s = schede.NuovaScheda(QStringLiteral("CEN"));
        // A new number for each card, as the year is the same for all of them.
        s.Imposta(QStringLiteral("NUMERO"), ++numero);
        s.Imposta(QStringLiteral("ANNO"), 2026);
        s.Imposta(QStringLiteral("ENTRATA"), QDate(2026, 3, 10));
        s.Imposta(QStringLiteral("COD_ART"), QStringLiteral("TV100"));
        s.Imposta(QStringLiteral("TIPO_INT"), QStringLiteral("G"));
        s.Imposta(QStringLiteral("COD_CLI"), 1);
        s.Imposta(QStringLiteral("ULT_VAR"), QDate(2026, 3, 10));
        for (int i = 1; i <= kParti; ++i) {
            service::Ricambio r;
            r.codiceArticolo = i;
            r.codiceProdotto = i;
            r.codice = QStringLiteral("F-%1").arg(i);
            // Odd parts are on order and even ones fitted, 20 of each. RigheDiretteScheda splits
            // its rows by the same parity, and the two must stay alike for the ratio to mean
            // anything.
            r.tipoRec = i % 2 ? service::kInOrdine : service::kSostituito;
            // A part on order has no cost yet. Part 1 gets 0, part 2 gets 11 * 12 = 132.
            r.costo = i % 2 ? 0 : 11.0 * (10 + i);
            r.magazzino = 1;
            r.posizione = QStringLiteral("IC%1").arg(i);
            r.pcBoard = QStringLiteral("MAIN");
            r.condizione = QStringLiteral("A");
            // Condition and symptom are separate here; the direct side writes them as the single
            // code A123.
            r.sintomo = QStringLiteral("123");
            card->second.append(r);
        }
        return card;
    }
};

// Called from inside the benchmarks, so the company is created after main has set the data folder.
// An object at namespace level would be constructed before main and miss that setting.
Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// The Schede object is made once, outside the timing, and serves all the iterations. Every
// registration stays in the database, so each iteration needs a card of its own.
void RegistraScheda(benchmark::State &state)
{
    Fixture &fixture = Shared();
    service::Schede schede(fixture.dati);
    // Building the card and registering it are passed as two functions, so that only the second is
    // the work under test.
    bench::TimeEach(
        state, [&] { return fixture.Scheda(); },
        [&](std::pair<service::Scheda, QList<service::Ricambio>> &card) {
            schede.Registra(card.first, card.second);
        });
    // Counted in parts on both sides, 40 for each iteration, so that their rates can be compared.
    state.SetItemsProcessed(state.iterations() * kParti);
}

// The rows such a registration leaves, each statement prepared once, in one transaction.
void RigheDiretteScheda(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    for (auto _ : state) {
        // Each iteration owns a block of 1000 keys: k is the card and its first document, k + 1
        // the second document, and k + 1 to k + 40 the movements. With chiave at 3 the movements
        // are 3001 to 3040. The step must stay above kParti or the blocks would overlap.
        const int k = ++fixture.chiave * 1000;
        db::Transaction transazione(main, db::Transaction::Pending::Discard);
        // The column list comes from the service code, so this insert names the columns the
        // program itself uses. The statements are prepared inside the loop, and their preparation
        // is part of the measured time.
        QStringList colonne = service::ColonneScheda();
        QStringList segnaposti;
        for (qsizetype i = 0; i < colonne.size(); ++i)
            segnaposti << QStringLiteral("?");
        QSqlQuery scheda =
            main.Prepare(QStringLiteral("INSERT INTO SCHEDE (") + colonne.join(u',') +
                         QStringLiteral(") VALUES (") + segnaposti.join(u',') + QStringLiteral(")"));
        // Values are bound by position, so they are appended in the order of colonne. A column not
        // named below gets a null, which also covers one added to the list later.
        QVariantList valori;
        for (const QString &colonna : colonne) {
            if (colonna == QLatin1String("SERIEPRIMA"))
                valori << k;
            else if (colonna == QLatin1String("SERIESCARICO"))
                valori << k + 1;
            else if (colonna == QLatin1String("NUMERO") || colonna == QLatin1String("COD_CLI"))
                valori << (colonna == QLatin1String("NUMERO") ? k : 1);
            else if (colonna == QLatin1String("ANNO"))
                valori << 2026;
            else if (colonna == QLatin1String("COD_ART"))
                valori << QStringLiteral("TV100");
            else if (colonna == QLatin1String("TIPO_INT"))
                valori << QStringLiteral("G");
            else if (colonna == QLatin1String("STATO_LAV"))
                valori << QStringLiteral("AC");
            else if (colonna == QLatin1String("ENTRATA") || colonna == QLatin1String("ULT_VAR"))
                valori << QDate(2026, 3, 10);
            else
                valori << QVariant();
        }
        bench::Exec(scheda, valori);

        QSqlQuery registro = main.Prepare(QStringLiteral(
            "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) VALUES (?,?,?,'EUR',"
            "'Documento')"));
        QSqlQuery fattura = main.Prepare(QStringLiteral(
            "INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, SERIE, TIPODOC, "
            "CODICE, SOGGETTO, RIFERIMENTOFATTURA, SCHEDA) VALUES "
            "(?,?,?,?,?,'A','Scarico',1,'Clienti',?,'S')"));
        QSqlQuery primanota = main.Prepare(
            QStringLiteral("INSERT INTO PRIMANOTA (PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, SEGNO, "
                           "SERIEPRIMA, DARE, AVERE) VALUES (?,10,1,'Scarico nr. 1','D',?,0,0)"));
        // Document 0 is the order (IMP) with key k, document 1 the parts issue (RIC) with key k +
        // 1, the value given to the card as SERIESCARICO. Both refer back to card k through
        // RIFERIMENTOFATTURA.
        for (int d = 0; d < 2; ++d) {
            bench::Exec(registro, {k + d, QDate(2026, 3, 10), QDate(2026, 3, 10)});
            bench::Exec(fattura, {k + d, k + d, d ? QStringLiteral("RIC") : QStringLiteral("IMP"),
                                  QDate(2026, 3, 10), k, k});
            bench::Exec(primanota, {k + d, k + d});
        }

        QSqlQuery movimento = main.Prepare(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, DIVISA, CODICEARTICOLO, CODICEPRODOTTO, "
            "RIGOLIBERO, COD_REP, COD_IVA, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, SC1, SC2, "
            "SC3, SC4, VALOREOMAGGIOIE, VALOREOMAGGIOIC, PROVV, EXTRA, CORRISPONDENTE, UNITARIOIE, "
            "UNITARIOIC, CALCOLA, ID_MAG, MAGAZZINO) VALUES (?,?,'EUR',?,?,?,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,"
            "?,?,?,'VEN',1)"));
        QSqlQuery dettaglio = main.Prepare(QStringLiteral(
            "INSERT INTO DETTSCHEDE (POSIZIONE, PC_BOARD, CODGUASTO, CODRIPARAZ, CODSEZIONE, FLAGCAUSA, "
            "CODSINTOMO, SERIEPRIMA, SERIEMAG) VALUES (?,'MAIN','','','','N','A123',?,?)"));
        // The match is on article and model, so the first iteration may insert the 40 positions
        // while later ones update the same rows: the table does not grow with the iterations.
        QSqlQuery board = main.Prepare(
            QStringLiteral("UPDATE OR INSERT INTO BOARD (POSIZIONE, PCBOARD, COD_ART, MODELLO) VALUES "
                           "(?,'MAIN',?,'TV100') MATCHING (COD_ART, MODELLO)"));
        for (int i = 1; i <= kParti; ++i) {
            // Decides document, price and CALCOLA together. Part 1 goes under document k at 0 with
            // N; part 2 goes under k + 1 at 132, or 161.04 with 22% VAT, with S.
            const bool inOrdine = i % 2;
            const double costo = inOrdine ? 0 : 11.0 * (10 + i);
            const QString posizione = QStringLiteral("IC%1").arg(i);
            bench::Exec(movimento,
                        {k + i, inOrdine ? k : k + 1, i, i, QStringLiteral("Ricambio %1").arg(i), costo,
                         costo * 1.22, inOrdine ? QStringLiteral("N") : QStringLiteral("S")});
            // The detail always hangs from card k, even when its movement is under document k + 1;
            // the two meet through the movement key k + i.
            bench::Exec(dettaglio, {posizione, k, k + i});
            bench::Exec(board, {posizione, i});
        }
        // Committed within the loop, so the cost of making the rows permanent is measured too.
        transazione.Commit();
    }
    state.SetItemsProcessed(state.iterations() * kParti);
}

} // namespace

// Both sides ask for the same number of iterations, so they add comparable numbers of rows to the
// big tables.
V2K_BENCHMARK(RegistraScheda).Unit(benchmark::kMillisecond).Iterations(10);
V2K_BENCHMARK(RigheDiretteScheda).Unit(benchmark::kMillisecond).Iterations(10);

int main(int argc, char **argv)
{
    // The company lives in a data folder of its own, removed at the end.
    QTemporaryDir home;
    // Set before anything asks Qt for the data folder, which on Linux is derived from this
    // variable and from the application name set below.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    // Qt's SQL drivers are plugins and need an application object before a connection is opened.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Works on the results the reporter gathered during the run, so it comes after it. The two
    // names must be those of the registered functions.
    reporter.PrintRatio("Scheda di 40 ricambi", "RegistraScheda", "RigheDiretteScheda", 1.5);
    benchmark::Shutdown();
    return 0;
}
