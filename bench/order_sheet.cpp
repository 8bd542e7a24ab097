// The order sheet ("Statistiche Ordini a Fornitore", warehouse::Classe) for a supplier with 2,000
// articles over 500,000 movements, against a driver loop running the same candidate queries, the
// same procedure calls per article (movacq, settmov, docacq twice) and the same Local inserts,
// prepared once, reads in one read-only transaction (goal: at most 1.5x). V2K_BENCH_QUICK=1
// shrinks the archive so that CI only exercises the code.

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "support/Bench.h"
#include "warehouse/StatisticheFornitore.h"

#include <QSet>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;

// Also the modulus that spreads the movements and the item count of both benchmarks, so the three
// stay in step when the size changes.
int Articoli()
{
    return Quick() ? 100 : 2000;
}
int Righe()
{
    return Quick() ? 5000 : 500000;
}

// A fixed day keeps the window of weeks and the two years compared the same whenever the benchmark
// runs. The fixture repeats it as a literal in its SQL, so the two must change together.
const QDate Oggi(2026, 6, 17);
// The fixture writes this supplier as the literal 20 in its rows; with another value here the
// candidate queries would find no article.
constexpr int kFornitore = 20;

// One archive for both benchmarks. They write to the Local table Ordifor, not to the main tables,
// so it needs no reset between runs.
struct Fixture {
    TDati dati;

    Fixture()
    {
        bench::OpenCompany(dati);
        db::Database &main = *dati.Database2;
        // The reason text Acquisto is what the candidate query looks for. Supplier 21 is there so
        // that some purchases come from somebody else.
        bench::ExecAll(
            main,
            {"INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)",
             "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('ACQ', 'Acquisto', 1)",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (20, 'F20', 'Fornitore')",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (21, 'F21', 'Altro fornitore')",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (1, 'R1', 'Reparto')"});
        // Each article has a standard code of supplier 20, so the second candidate query returns
        // the whole set even for articles never bought from him.
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES "
                           "(:I, 'A' || :I, 'Articolo ' || :I, 1); "
                           "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES "
                           "(:I, :I, 20, 'F' || :I, '<Standard>'); I = I + 1; END END")
                .arg(Articoli()));
        // One document a day over the 400 days before today: every fourth a purchase (from the
        // supplier, or every twelfth from the other one), the others sales.
        main.ExecSQL(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE D INTEGER = 0; BEGIN WHILE (D < 400) DO BEGIN "
            "INSERT INTO REGISTRO (PROTOCOLLO, TIPOREG, DATAREG) VALUES (:D + 1, 'Documento', "
            "DATEADD(-:D DAY TO TIMESTAMP '2026-06-17 00:00')); "
            "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DATADOC) VALUES (:D + 1, :D + 1, "
            "IIF(MOD(:D, 4) = 0, 'Fornitori', 'Clienti'), IIF(MOD(:D, 12) = 0, 21, IIF(MOD(:D, 4) = 0, 20, "
            "10)), "
            "DATEADD(-:D DAY TO TIMESTAMP '2026-06-17 00:00')); "
            "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (:D + "
            "1, "
            ":D + 1, 1, IIF(MOD(:D, 12) = 0, 21, IIF(MOD(:D, 4) = 0, 20, 10)), 'D', 0); "
            "D = D + 1; END END"));
        // The movements go in by blocks, each a statement of its own: 500,000 rows take ten, while
        // the quick size of 5,000 fits in one.
        const int blocco = 50000;
        // Movement R = 3 goes to document 4 and article 3 * 7 + 1 = 22, as a sale of 4 pieces. The
        // reason follows the same rule of four as the documents, so a purchase document holds
        // purchase movements. The minimum keeps the last block within the total.
        for (int inizio = 0; inizio < Righe(); inizio += blocco)
            main.ExecSQL(
                QStringLiteral("EXECUTE BLOCK AS DECLARE R INTEGER = %1; BEGIN WHILE (R < %2) DO BEGIN "
                               "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, "
                               "MAGAZZINO, COLLI, CONFEZIONE, CALCOLA, UNITARIOIE, DIVISA) VALUES (:R + 1, "
                               "MOD(:R, 400) + 1, MOD(:R * 7, %3) + 1, IIF(MOD(MOD(:R, 400), 4) = 0, 'ACQ', "
                               "'VEN'), 1, 1, MOD(:R, 5) + 1, 'S', 2, 'EUR'); R = R + 1; END END")
                    .arg(inizio)
                    .arg(std::min(inizio + blocco, Righe()))
                    .arg(Articoli()));
        bench::RecomputeStatistics(main);
    }
};

// The choices for the sheet. Supplier, day and the four weeks are repeated in DriverLoop and must
// agree, or the two would add up different periods.
warehouse::SceltaStatistiche Scelta()
{
    warehouse::SceltaStatistiche scelta;
    scelta.fornitore = kFornitore;
    scelta.settimane = 4;
    scelta.annoCorrente = Oggi.year();
    scelta.oggi = Oggi;
    return scelta;
}

void OrderSheet(benchmark::State &state)
{
    Fixture &fixture = bench::Shared<Fixture>();
    for (auto _ : state) {
        // A new window for each pass, so nothing is carried over from the one before.
        warehouse::FinestraSettimane finestra;
        warehouse::Classe(fixture.dati, Scelta(), finestra);
    }
    // Counts articles rather than passes, so the rate printed is articles per second in both
    // benchmarks.
    state.SetItemsProcessed(state.iterations() * Articoli());
}

// The same reads, prepared once in one read-only transaction, and the same Local inserts.
void DriverLoop(benchmark::State &state)
{
    Fixture &fixture = bench::Shared<Fixture>();
    db::Database &main = *fixture.dati.Database2;
    db::Database &local = *fixture.dati.Database3;
    // Computed before the loop, so it stays out of the measured time.
    const warehouse::FinestraSettimane finestra = warehouse::CalcolaFinestra(main, Oggi, 4, false);
    for (auto _ : state) {
        db::Transaction letture(main, db::Database::Access::ReadOnly);
        QList<int> articoli;
        // The set finds repeats quickly while the list keeps the order of arrival, which is the
        // order of the sheet's rows.
        QSet<int> presi;
        // An article both bought from the supplier and listed under his code enters once, at its
        // first place. A NULL number reads as 0 and is left out with the other values that are not
        // positive.
        const auto aggiungi = [&](QSqlQuery q) {
            while (q.next())
                if (q.value(0).toInt() > 0 && !presi.contains(q.value(0).toInt())) {
                    presi.insert(q.value(0).toInt());
                    articoli << q.value(0).toInt();
                }
        };
        aggiungi(main.Run(
            QStringLiteral("select distinct m.codicearticolo from magazzino m,fatture f,fornitori n "
                           "where f.soggetto='Fornitori' and exists(select id_mag from codmag c where "
                           "c.id_mag=m.id_mag and c.causale='Acquisto') and m.serieprima=f.serieprima "
                           "and f.codice=n.cod_cli and f.codice=?"),
            {kFornitore}));
        aggiungi(
            main.Run(QStringLiteral("select distinct a.cod_art from articoli a,listfor l,fornitori f where "
                                    "a.cod_art=l.cod_art and l.cod_for=f.cod_cli and "
                                    "l.tipocodice='<Standard>' and f.cod_cli=?"),
                     {kFornitore}));
        QSqlQuery standard = main.Prepare(QStringLiteral(
            "select l.eliminato,l.transfer,l.cod_for,f.cod_pos from listfor l left join fornitori f on "
            "f.cod_cli=l.cod_for where l.cod_art=? and l.tipocodice='<Standard>' order by l.cod_alt"));
        QSqlQuery articolo =
            main.Prepare(QStringLiteral("select r.id_rep,a.id_sub,a.id_art,a.descriz from "
                                        "articoli a left join reparti r on r.cod_rep=a.cod_rep "
                                        "where a.cod_art=?"));
        QSqlQuery acquisti =
            main.Prepare(QStringLiteral("select ann,sum(qnt) as qnt,sum(val) as val from movacq(?) "
                                        "where nom=? and (rif=0 or rif is null) group by ann"));
        // Sales come out of the procedure with a negative sign, so both sums are turned round. The
        // descending order is needed by the loop below, which stops at the first row before the
        // window.
        QSqlQuery vendite = main.Prepare(QStringLiteral(
            "select anno,rif as nrif,(sum(quantita)*-1) as qnt,(sum(valore)*-1) as imp,count(*) "
            "from settmov(?) group by anno,rif order by anno desc,rif desc"));
        // Common start of the two latest-purchase queries; the final blank separates it from the
        // condition added to it. Rows with quantity 0 are excluded because the quantity is a
        // divisor further down.
        const QString docacq =
            QStringLiteral("select first 1 datadoc as dat,quantita as qnt,valore as val,cod_sub as nom "
                           "from docacq(?) where (riferimentofattura=0 or riferimentofattura is null "
                           "or scheda='S') and quantita<>0 ");
        QSqlQuery ultimo = main.Prepare(docacq + QStringLiteral("and cod_sub=? order by datadoc desc"));
        // The latest purchase from another supplier: the number must be positive and differ from
        // the parameter.
        QSqlQuery diverso =
            main.Prepare(docacq + QStringLiteral("and cod_sub>0 and cod_sub<>? order by datadoc desc"));
        db::Transaction scritture(local);
        // Emptied in the same transaction as the inserts, so the old sheet is replaced by the new
        // one in a single commit.
        local.ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
        QSqlQuery inserisci = local.Prepare(QStringLiteral(
            "INSERT INTO Ordifor (Cod_Art, Id_Art, Descriz, Reparto, AcqACQ, AcqACV, AcqAPQ, AcqAPV, VenACQ, "
            "VenACV, UltFData, UltFQnt, UltFVal, UltFFor, UltDData, UltDQnt, UltDVal, UltDFor) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int codArt : articoli) {
            bench::Exec(standard, {codArt});
            while (standard.next()) {}
            bench::Exec(articolo, {codArt});
            articolo.next();
            // Puts code, description and department in the order of the insert, which is not the
            // order of the select.
            const QVariantList riga{articolo.value(2), articolo.value(3), articolo.value(0)};
            bench::Exec(acquisti, {codArt, QStringLiteral("Fornitore")});
            // Quantity and value of this year, then of the year before. A year without purchases
            // leaves its places null, so the sheet stores NULL and not 0.
            QVariantList anni(4);
            while (acquisti.next())
                if (acquisti.value(0).toInt() == Oggi.year()) {
                    anni[0] = acquisti.value(1);
                    anni[1] = acquisti.value(2);
                } else if (acquisti.value(0).toInt() == Oggi.year() - 1) {
                    anni[2] = acquisti.value(1);
                    anni[3] = acquisti.value(2);
                }
            bench::Exec(vendite, {codArt});
            double q = 0, v = 0;
            while (vendite.next()) {
                // Year and period in one number that sorts by time: period 24 of 2026 gives
                // 202624, and 202552 stays below 202601, so a window across New Year needs no
                // special case.
                const int chiave = vendite.value(0).toInt() * 100 + vendite.value(1).toInt();
                // Rows run from the latest back, so once one falls before the window the rest do
                // too. Rows after the window are skipped instead, because the wanted ones are
                // still to come.
                if (chiave < finestra.inferiore) break;
                if (chiave > finestra.superiore) continue;
                q += vendite.value(2).toDouble();
                v += vendite.value(3).toDouble();
            }
            // The loop may leave early with rows unread, so the result is closed before the next
            // article runs the same statement.
            vendite.finish();
            bench::Exec(ultimo, {codArt, kFornitore});
            QVariantList u(4), d(4);
            if (ultimo.next())
                u = {ultimo.value(0), ultimo.value(1),
                     ultimo.value(2).toDouble() / ultimo.value(1).toDouble(), ultimo.value(3)};
            // With no purchase from the chosen supplier u[3] is null and reads as 0, so the
            // condition admits whichever positive supplier has the latest purchase.
            bench::Exec(diverso, {codArt, u[3].toInt()});
            if (diverso.next())
                d = {diverso.value(0), diverso.value(1),
                     diverso.value(2).toDouble() / diverso.value(1).toDouble(), diverso.value(3)};
            // Places left null in anni, u and d go in as NULL, so an article without purchases
            // still gets its row.
            bench::Exec(inserisci, {codArt, riga[0], riga[1], riga[2], anni[0], anni[1], anni[2], anni[3], q,
                                    v, u[0], u[1], u[2], u[3], d[0], d[1], d[2], d[3]});
        }
        // Ends the writes on the Local database; the read-only transaction on the main one ends by
        // itself when the pass leaves its scope.
        scritture.Commit();
    }
    state.SetItemsProcessed(state.iterations() * Articoli());
}

} // namespace

// One pass is enough here, since it already repeats the work for each of the articles.
V2K_BENCHMARK(OrderSheet).Unit(benchmark::kMillisecond).Iterations(1);
V2K_BENCHMARK(DriverLoop).Unit(benchmark::kMillisecond).Iterations(1);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The goal of 1.5 is handed to the reporter together with the names of the two functions,
    // which must match those registered above.
    reporter.PrintRatio("order sheet, 2,000 articles", "OrderSheet", "DriverLoop", 1.5);
    benchmark::Shutdown();
    return 0;
}
