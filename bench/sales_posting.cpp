// The posting of a day's till sales file of 20,000 records over 500 articles (one document, a
// stock line per record, the local summaries, the archive), against the same look-ups (code,
// article, department and rate, list cost, each read once and kept as the program keeps them, in
// one read-only transaction), counter
// takes and inserts (header rows, 20,000 stock lines, the summaries) through plain prepared
// statements; both read the same dBase file. Goal: at most 1.5 times. The file is written
// outside the timing, a new one each iteration. V2K_BENCH_QUICK=1 shrinks it to 200 records.

#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "pos/Vendite.h"
#include "support/Bench.h"

#include <QDir>
#include <QHash>

namespace {

using bench::Quick;

// The article insert in the fixture repeats this number as a literal. Raising only this one would
// put codes in the file that no article has, and the plain loop would drop those records.
constexpr int kArticoli = 500;

int Record()
{
    return Quick() ? 200 : 20000;
}

// An 8 and the number padded to twelve digits: article 42 gives 8000000000042, 13 characters. The
// SQL in the fixture builds the same code with LPAD, and the two must stay alike for the look-ups
// to match.
QString Ean(int articolo)
{
    return QStringLiteral("8%1").arg(articolo, 12, 10, QLatin1Char('0'));
}

// Holds the company's archive and a temporary directory with the sales file and its archive
// folder. The file path stays the same throughout; only the content changes between iterations.
struct Fixture {
    TDati dati;
    QTemporaryDir cartella;
    QString file, archivio;
    int chiave = 0;
    int giro = 0; // the files written so far

    Fixture()
    {
        bench::OpenCompany(dati);
        // The codes used as literals in PlainStatements come from here: department 1, rate 1,
        // ledger 10, depot 1, movement VEN and model VC. Each article gets two LISTFOR rows, its
        // EAN and a standard code with a price of 2.5. The second is numbered from 100,001, so the
        // two series of COD_ALT do not collide.
        bench::ExecAll(
            *dati.Database2,
            {
                "UPDATE PUNTATORI SET DIVISA = 'EUR', DECIMALI = 2, MAGRIF = 1",
                "UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, "
                "2) "
                "MATCHING (DIV)",
                "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA, SOTTOREPARTO, FAMIGLIA) VALUES (1, "
                "'FER', "
                "'Ferramenta', 1, 'Minuteria', 'Viteria')",
                "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (10, 'Clienti', 'Clienti')",
                "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
                "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', "
                "'Vendita', 'Scarico', 'Vendita', -1)",
                "INSERT INTO MODELLI (CODICE, DESCRIZIONE, PUNTATORE, CAUSALE, TIPO, REGISTRAMAGAZZINO) "
                "VALUES "
                "('VC', 'Vendite casse', 'Corrispettivi', 'VEN', 'Corrispettivo', 'S')",
                "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Corrispettivi', 0)",
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN INSERT INTO "
                "ARTICOLI "
                "(COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'A' || :I, 'Articolo ' || :I, 1); INSERT "
                "INTO "
                "LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PROMOZIONE) VALUES (:I, :I, '8' || LPAD(:I, "
                "12, "
                "'0'), 'EAN', 'NO'); INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PREZZOIE, "
                "DIVISA) "
                "VALUES (100000 + :I, :I, 'S' || :I, '<Standard>', 2.5, 'EUR'); I = I + 1; END END",
            });
        bench::RecomputeStatistics(*dati.Database2);
        // PUNTATORI was changed above by plain SQL, so the record already open has to be read
        // again to show the new currency and decimals.
        dati.Puntatori->Refresh();
        file = cartella.filePath(QStringLiteral("vendite.dbf"));
        QDir(cartella.path()).mkpath(QStringLiteral("archivio"));
        // The folder is passed on with its closing slash.
        archivio = cartella.filePath(QStringLiteral("archivio")) + QLatin1Char('/');
    }

    // The day's sales file: record i sells article i mod 500, one in fifty a department sale.
    // The program refuses a file it has already posted (same size and digest), so each file
    // differs from the one before in a cent of its last sale: the same work, a new file.
    void ScriviVendite()
    {
        // Counted up before writing, so even the first file carries an extra cent. In full size
        // the last sale has quantity 2 and an amount of 7.32, which becomes 7.33 in the first file
        // and 7.34 in the second.
        ++giro;
        auto vendite = io::DbfWriter::Create(file, {{QStringLiteral("MAG_VEND"), 'N', 3, 0},
                                                    {QStringLiteral("TIPO_VEND"), 'C', 1, 0},
                                                    {QStringLiteral("COD_EAN"), 'C', 20, 0},
                                                    {QStringLiteral("QTA_VEND"), 'N', 10, 3},
                                                    {QStringLiteral("IMP_VEND"), 'N', 12, 2}});
        // Record 1 sells article 2, quantity 2, for 7.32. The unit price of 3.66 is 3.00 plus 22%
        // tax. Seven blanks and the 13-digit code fill the 20 characters of COD_EAN exactly, and
        // the reading side counts on that offset. Since 50 divides 500, department sales fall on
        // the same ten articles each time (1, 51, up to 451), which leaves 490 articles sold by
        // code.
        for (int i = 0; i < Record(); ++i)
            vendite->Append(
                {{QStringLiteral("MAG_VEND"), 1},
                 {QStringLiteral("TIPO_VEND"), i % 50 == 0 ? QStringLiteral("R") : QStringLiteral("V")},
                 {QStringLiteral("COD_EAN"), QString(QStringLiteral("       ") + Ean(i % kArticoli + 1))},
                 {QStringLiteral("QTA_VEND"), 1 + i % 3},
                 {QStringLiteral("IMP_VEND"), 3.66 * (1 + i % 3) + (i == Record() - 1 ? giro / 100.0 : 0)}});
        // Ends the file while the timing is still paused, before either benchmark reads it.
        vendite->Commit();
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// Times the program's own posting. The settings are filled once, since the file is rewritten under
// the same name, and the model VC is the one the fixture inserted.
void Posting(benchmark::State &state)
{
    Fixture &f = Shared();
    pos::ImpostazioniVendite impostazioni;
    impostazioni.file = f.file;
    impostazioni.modello = QStringLiteral("VC");
    impostazioni.archivio = f.archivio;
    for (auto _ : state) {
        state.PauseTiming();
        f.ScriviVendite();
        state.ResumeTiming();
        const pos::EsitoVendite esito = pos::PostaVendite(f.dati, impostazioni);
        benchmark::DoNotOptimize(esito.righe);
    }
    // Counts the records of the file, department sales included, as PlainStatements does, so the
    // two rates can be compared.
    state.SetItemsProcessed(state.iterations() * Record());
}

// Works in four steps: read the file and look everything up into righe, take the counters, insert
// the document with its lines, rewrite the summaries. The lines are gathered first because the
// counter step must know how many numbers to reserve.
void PlainStatements(benchmark::State &state)
{
    Fixture &f = Shared();
    // The three connections have separate transactions, so the steps commit one after the other
    // and not as a whole.
    db::Database &main = *f.dati.Database2;
    db::Database &system = *f.dati.Database1;
    db::Database &local = *f.dati.Database3;
    for (auto _ : state) {
        state.PauseTiming();
        f.ScriviVendite();
        state.ResumeTiming();

        // One stock line waiting to be inserted. importo and netto are totals for the whole line,
        // with and without tax, while costo is for a single unit.
        struct Riga {
            int articolo;
            // Kept as a QVariant so that it goes back into the insert just as it was read, a NULL
            // included.
            QVariant codAlt;
            double confezione, importo, netto, costo;
            QString idArt, descrizione;
        };
        QList<Riga> righe;
        {
            // Declared before the queries, so it is destroyed after them.
            db::Transaction letture(main, db::Database::Access::ReadOnly);
            // The filter on the type leaves out the article's other LISTFOR row, the standard
            // code.
            QSqlQuery codice = main.Prepare(
                QStringLiteral("SELECT COD_ART, COD_ALT, PROMOZIONE FROM LISTFOR WHERE ID_FOR = ? AND "
                               "TIPOCODICE = 'EAN'"));
            QSqlQuery articolo = main.Prepare(
                QStringLiteral("SELECT ID_ART, DESCRIZ, COD_REP FROM ARTICOLI WHERE COD_ART = ?"));
            // With the outer join, a department whose rate is missing still gives a row. Its NULL
            // rate reads as 0, and net then equals gross.
            QSqlQuery reparto = main.Prepare(QStringLiteral(
                "SELECT R.COD_IVA, I.ALI_IVA FROM REPARTI R LEFT JOIN IVA I ON I.COD_IVA = R.COD_IVA WHERE "
                "R.COD_REP = ?"));
            QSqlQuery listino = main.Prepare(QStringLiteral("EXECUTE PROCEDURE PREZZOLISTINO(?)"));
            // Each code, article, department and cost is read once, as the program keeps them.
            struct Codice {
                // Stays false for a code that was not found. The miss is stored as well, so an
                // unknown code is queried only once.
                bool trovato = false;
                int articolo = 0;
                QVariant codAlt;
            };
            struct Articolo {
                QString idArt, descrizione;
                double aliquota = 0, costo = 0;
            };
            // These live inside the iteration, so every run starts with empty caches. In full size
            // 19,600 lines need only 490 code look-ups and 490 article look-ups.
            QHash<QString, Codice> codici;
            QHash<int, Articolo> articoli;
            QHash<int, double> aliquote;
            io::DbfReader vendite(f.file);
            while (vendite.Next()) {
                // Department sales make no stock line here: 400 of 20,000 records are skipped.
                if (vendite.Text(QStringLiteral("TIPO_VEND")).startsWith(QLatin1Char('R'))) continue;
                const double importo = vendite.Value(QStringLiteral("IMP_VEND")).toDouble();
                // The position counts from the start of the raw field, so the leading blanks must
                // still be there. On trimmed text, mid(7, 13) would return just the last six
                // digits of the code.
                const QString ean = vendite.Untrimmed(QStringLiteral("COD_EAN")).mid(7, 13).trimmed();
                auto codiceLetto = codici.find(ean);
                if (codiceLetto == codici.end()) {
                    Codice c;
                    bench::Exec(codice, {ean});
                    if (codice.next()) c = {true, codice.value(0).toInt(), codice.value(1)};
                    // Frees the statement for the next code; the values had to be copied out
                    // first.
                    codice.finish();
                    codiceLetto = codici.insert(ean, c);
                }
                // A record with an unknown code is dropped without an error and adds no line.
                if (!codiceLetto->trovato) continue;
                const int cod = codiceLetto->articolo;
                auto articoloLetto = articoli.find(cod);
                // The first sale of an article loads its texts, its department's rate and its list
                // cost together; later sales take all of them from the cache.
                if (articoloLetto == articoli.end()) {
                    Articolo a;
                    bench::Exec(articolo, {cod});
                    articolo.next();
                    a.idArt = articolo.value(0).toString();
                    a.descrizione = articolo.value(1).toString();
                    const int codRep = articolo.value(2).toInt();
                    articolo.finish();
                    auto aliquota = aliquote.find(codRep);
                    // Rates are kept by department and not by article. All the articles here
                    // belong to department 1, so this query runs once per iteration.
                    if (aliquota == aliquote.end()) {
                        bench::Exec(reparto, {codRep});
                        reparto.next();
                        // Column 1 is the rate; column 0 is the code of the rate. The value is
                        // read before finish closes the result.
                        aliquota = aliquote.insert(codRep, reparto.value(1).toDouble());
                        reparto.finish();
                    }
                    a.aliquota = *aliquota;
                    bench::Exec(listino, {cod});
                    listino.next();
                    a.costo = listino.value(0).toDouble();
                    listino.finish();
                    articoloLetto = articoli.insert(cod, a);
                }
                // The tax is taken out by division: at 22%, 7.32 / 1.22 gives 6.00. The quantity
                // sold goes into confezione.
                righe << Riga{cod,
                              codiceLetto->codAlt,
                              vendite.Value(QStringLiteral("QTA_VEND")).toDouble(),
                              importo,
                              importo / ((articoloLetto->aliquota + 100) / 100),
                              articoloLetto->costo,
                              articoloLetto->idArt,
                              articoloLetto->descrizione};
            }
            // Ends the read transaction before the counters are taken, so it does not stay open
            // during the writes.
            letture.Commit();
        }

        // The counters, in their own committed transaction.
        int protocollo = 0, serieprima = 0, seriemag = 0, numero = 0;
        {
            // Committed before the document is written. If a later insert fails, the numbers stay
            // used and leave a gap, but they are not handed out twice.
            db::Transaction contatori(system);
            // Raising and reading in a single statement leaves no moment in which another
            // connection could take the same numbers. SERIEMAG moves on by the number of lines,
            // which reserves a whole block at once.
            QSqlQuery presi = system.Run(
                QStringLiteral(
                    "UPDATE PUNTATORI SET PROTOCOLLO = PROTOCOLLO + 1, SERIEPRIMA = SERIEPRIMA + 1, "
                    "SERIEMAG = SERIEMAG + ? RETURNING PROTOCOLLO, SERIEPRIMA, SERIEMAG"),
                {int(righe.size())});
            presi.next();
            protocollo = presi.value(0).toInt();
            serieprima = presi.value(1).toInt();
            // RETURNING gives the last number of the block, so this goes back to the first: from
            // 100, with 19,600 lines, the counter becomes 19,700 and the lines start at 101.
            seriemag = presi.value(2).toInt() - int(righe.size()) + 1;
            presi.finish();
            // The document number has its own counter, chosen by document type and separate from
            // the protocol.
            QSqlQuery progressivo = system.Run(QStringLiteral(
                "UPDATE PROGRESSIVI SET SERIEA = SERIEA + 1 WHERE TIPO = 'Corrispettivi' RETURNING SERIEA"));
            progressivo.next();
            numero = progressivo.value(0).toInt();
            progressivo.finish();
            contatori.Commit();
        }

        {
            // Header rows and stock lines share one transaction, so the document is stored
            // complete or not at all.
            db::Transaction posta(main);
            const QDateTime giorno(QDate::currentDate(), QTime(0, 0));
            main.ExecSQL(
                QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) "
                               "VALUES (?,?,?,'EUR','Documento')"),
                {protocollo, giorno, giorno});
            main.ExecSQL(
                QStringLiteral("INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, "
                               "SERIE, TIPODOC, SOGGETTO, CODICE) VALUES (?,?,'VC',?,?,'A','Corrispettivo',"
                               "'Clienti',0)"),
                {protocollo, serieprima, giorno, numero});
            // The first two parameters are in the opposite order to the FATTURE insert above:
            // SERIEPRIMA, then PROTOCOLLO.
            main.ExecSQL(
                QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, "
                               "DESCRIZIONE, SEGNO, IMPORTO, DARE, AVERE) VALUES (?,?,10,0,'Chiusura',"
                               "'D',0,0,0)"),
                {serieprima, protocollo});
            // Eight values vary by line; the rest are literals that match the fixture's codes.
            // COLLI is fixed at 1, so CONFEZIONE alone carries the quantity.
            QSqlQuery linea = main.Prepare(QStringLiteral(
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, DIVISA, CODICEARTICOLO, CODICEPRODOTTO, "
                "CORRISPONDENTE, ID_MAG, MAGAZZINO, COD_REP, COD_IVA, COLLI, CONFEZIONE, COLLIOMAGGIO, "
                "CONFEZIONEOMAGGIO, UNITARIOIE, UNITARIOIC, SC1, SC2, SC3, SC4, VALOREOMAGGIOIE, "
                "VALOREOMAGGIOIC, PROVV, EXTRA, RIGOLIBERO, CALCOLA) VALUES "
                "(?,?,'EUR',?,?,0,'VEN',1,1,1,1,?,0,0,"
                "?,?,0,0,0,0,0,0,0,0,?,'S')"));
            // seriemag walks through the reserved block and uses its last number on the last line.
            // The line totals are divided by the quantity to give unit prices: 6.00 and 7.32 for
            // two pieces become 3.00 and 3.66. The file's quantities run from 1 to 3, so the
            // divisor is not zero.
            for (const Riga &r : righe)
                bench::Exec(linea, {seriemag++, serieprima, r.articolo, r.codAlt, r.confezione,
                                    r.netto / r.confezione, r.importo / r.confezione, r.descrizione});
            linea.finish();
            posta.Commit();
        }

        // The summaries.
        {
            db::Transaction riepiloghi(local);
            // The tables are emptied first, so the summaries describe this file alone. The deletes
            // and the new rows are in one transaction, so a failure keeps the old summaries.
            local.ExecSQL(QStringLiteral("DELETE FROM cassa"));
            local.ExecSQL(QStringLiteral("DELETE FROM plu"));
            QHash<QString, std::array<double, 4>> perArticolo;
            double venduto = 0, costo = 0;
            for (const Riga &r : righe) {
                // A missing key is added with an array of zeros, so the first sale of an article
                // needs no special case. The slots are quantity, net and cost.
                auto &a = perArticolo[r.idArt];
                a[0] += r.confezione;
                a[1] += r.netto;
                // The cost is per unit and has to be multiplied, whereas netto already covers the
                // whole line.
                a[2] += r.confezione * r.costo;
                venduto += r.netto;
                costo += r.confezione * r.costo;
            }
            // One row is enough because there is only one department. The net total goes into both
            // Venduto and VendutoC, and Referenze receives the number of lines, not of different
            // articles.
            local.ExecSQL(QStringLiteral("INSERT INTO cassa (Cod_Rep, Reparto, Venduto, Costo, VendutoC, "
                                         "Referenze) VALUES (1, 'Ferramenta', ?, ?, ?, ?)"),
                          {venduto, costo, venduto, int(righe.size())});
            QSqlQuery plu = local.Prepare(QStringLiteral(
                "INSERT INTO plu (Codice, Quantita, Venduto, Costo, VendutoC) VALUES (?,?,?,?,?)"));
            // One row per article sold, in the hash's own order, which is arbitrary.
            for (auto it = perArticolo.begin(); it != perArticolo.end(); ++it)
                bench::Exec(plu, {it.key(), it.value()[0], it.value()[1], it.value()[2], it.value()[1]});
            riepiloghi.Commit();
        }
        // Removed here, so the next iteration starts with no file at this path.
        QFile::remove(f.file);
    }
    state.SetItemsProcessed(state.iterations() * Record());
}

} // namespace

// PrintRatio in main looks for these function names as text, so renaming a benchmark means
// changing it there too.
V2K_BENCHMARK(Posting).Unit(benchmark::kMillisecond).Iterations(3);
V2K_BENCHMARK(PlainStatements).Unit(benchmark::kMillisecond).Iterations(3);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Comes before the application and the fixture are created, so that data files end up in the
    // temporary directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    // The run is given this reporter so that it receives the timings; the ratio can be printed
    // only afterwards, with 1.5 as the goal.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("posting", "Posting", "PlainStatements", 1.5);
    benchmark::Shutdown();
    return 0;
}
