// "Stampa Lista di Carico" of the document search: the loading list of 50 documents of 40 lines
// over 500 articles (orders::RiempiListaCarico: txcli and one Bordero row per article, summed,
// found by key) against the same article rows read in one read-only transaction through plain
// prepared selects, summed in a QHash and written with prepared inserts (goal: at most 1.5x).
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "orders/StampeRicerca.h"
#include "platform/db/Database.h"
#include "support/Bench.h"

#include <QHash>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;
// With kLines this gives 50 * 40 = 2,000 lines, or 5 * 40 = 200 in quick mode.
int Documents()
{
    return Quick() ? 5 : 50;
}
// Must not exceed 100: the fixture numbers the lines D * 100 + L, and a longer document would run
// into the numbers of the next one.
constexpr int kLines = 40;
// Also the modulus that spreads the lines over the articles, so a line cannot name an article that
// was not inserted.
int Articles()
{
    return Quick() ? 50 : 500;
}

// The article rows of a document, as the loading list reads them.
const QString kRighe = QStringLiteral(
    "select a.id_art,a.descriz,i.id_imb,u.id_mis,a.formato,"
    "(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) as ordinato,a.confezione,a.cod_rep,"
    "a.cod_art,m.unitarioie,a.posizione,m.seriemag,m.unitarioic,a.cod_edi,a.descriz2,a.p_corridoio,"
    "a.p_campo,a.p_sub,a.p_piano,r.id_rep,a.id_sub "
    "from magazzino m join articoli a on a.cod_art=m.codicearticolo "
    "left join imballi i on i.cod_imb=a.cod_imb left join misure u on u.cod_mis=a.cod_mis "
    "left join reparti r on r.cod_rep=a.cod_rep "
    "where m.serieprima=? order by m.seriemag");

// The stock lines live in the database, while the documents exist only as the in-memory list that
// the search would hand over; serieprima ties the two together.
struct Fixture {
    TDati dati;
    QList<orders::DocumentoCercato> documenti;

    Fixture()
    {
        bench::OpenCompany(dati);
        db::Database &main = *dati.Database2;
        // Each article uses code 1 of these three tables, which kRighe joins to get the unit,
        // packaging and department.
        for (const char *sql :
             {"INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (1, 'PZ', 'Pezzi')",
              "INSERT INTO IMBALLI (COD_IMB, ID_IMB, DES_IMB) VALUES (1, 'CT', 'Cartone')",
              "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (1, 'FER', 'Ferramenta')"})
            main.ExecSQL(QString::fromUtf8(sql));
        // Positions repeat every 40 articles: article 83 gets P3.
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE A INTEGER = 1; BEGIN WHILE (A <= %1) DO BEGIN "
                           "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB, "
                           "CONFEZIONE, POSIZIONE) VALUES (:A, 'A' || :A, 'Articolo ' || :A, 1, 1, 1, "
                           "6, 'P' || MOD(:A, 40)); A = A + 1; END END")
                .arg(Articles()));
        main.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE D INTEGER = 1; DECLARE L INTEGER; BEGIN "
                           "WHILE (D <= %1) DO BEGIN L = 0; WHILE (L < %2) DO BEGIN "
                           "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, "
                           "COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, DIVISA, UNITARIOIE, "
                           "UNITARIOIC) VALUES (:D * 100 + :L, :D, 1 + MOD(:D * 37 + :L * 13, %3), 'VEN', 1, "
                           "2, 3, 0, 0, 'S', 'EUR', 10, 12.2); L = L + 1; END D = D + 1; END END")
                .arg(Documents())
                .arg(kLines)
                .arg(Articles()));
        // After the inserts, so that the statistics describe the filled tables.
        bench::RecomputeStatistics(main);
        for (int d = 1; d <= Documents(); ++d) {
            orders::DocumentoCercato documento;
            // Has to equal the SERIEPRIMA given to the lines above, from 1 to Documents(), or the
            // document would find no rows.
            documento.serieprima = d;
            documento.codice = QStringLiteral("C%1").arg(d);
            documento.nominativo = QStringLiteral("Cliente %1").arg(d);
            documento.numero = QStringLiteral("%1A").arg(d);
            documento.tipoDoc = QStringLiteral("Fattura");
            documento.documento = QStringLiteral("FT");
            documento.data = QDate(2026, 3, 2);
            documenti << documento;
        }
    }
};

// Built on the first call and then kept, so both benchmarks read the same documents.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void ListaCarico(benchmark::State &state)
{
    // Taken outside the loop so that creating the company is not timed.
    Fixture &fixture = Shared();
    for (auto _ : state)
        orders::RiempiListaCarico(fixture.dati, fixture.documenti, orders::OpzioniCarico{});
}

// Reads everything from the main database first, summing by article in memory, and only then
// writes the local tables. Each article is thus inserted once with its final total and no row has
// to be found again or updated.
void InserimentiPreparati(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    db::Database &local = *fixture.dati.Database3;
    for (auto _ : state) {
        // One article's future Bordero row, with its running total kept apart because `valori` is
        // replaced at each line.
        struct Riga {
            QVariantList valori;
            double ordinato = 0;
        };
        QHash<int, Riga> righe;
        // A QHash has no order of its own; this list keeps the articles in the order they were
        // first met, which becomes the order of insertion.
        QList<int> ordine;
        {
            // The block ends the read transaction before the writing starts.
            db::Transaction reads(main, db::Database::Access::ReadOnly);
            // Prepared once and executed for each document with another serieprima.
            QSqlQuery q = main.Prepare(kRighe);
            for (const orders::DocumentoCercato &d : fixture.documenti) {
                db::Exec(q, {d.serieprima});
                while (q.next()) {
                    const int codArt = q.value(8).toInt();
                    // The operator creates an empty entry for a new article; the empty `valori`
                    // then marks a first meeting, so the code enters `ordine` once.
                    Riga &r = righe[codArt];
                    if (r.valori.isEmpty()) ordine << codArt;
                    // Adds up over documents: an article on two lines of 6 ends with 12.
                    r.ordinato += q.value(5).toDouble();
                    // Bound by position to the 14 placeholders of the Bordero insert. The 0.0 at
                    // index 7 holds the place of Ordinato until the sum is complete. For an
                    // article met more than once, the values of the last line read remain.
                    r.valori = {q.value(0).toString(),
                                codArt,
                                q.value(1).toString(),
                                q.value(14).toString(),
                                q.value(2).toString(),
                                q.value(3).toString(),
                                q.value(4).toInt(),
                                0.0,
                                q.value(6).toDouble(),
                                q.value(7),
                                q.value(10).toString(),
                                q.value(12).toDouble(),
                                QVariant(),
                                QString(q.value(19).toString() + q.value(20).toString())};
                }
                // Releases the cursor before the statement is executed for the next document.
                q.finish();
            }
        }
        // Both deletes and all inserts go into one transaction, so the rows share the cost of a
        // single commit.
        db::Transaction transazione(local);
        // Emptied in each iteration, otherwise the tables would grow from one to the next and the
        // times with them.
        local.ExecSQL(QStringLiteral("DELETE FROM Bordero"));
        local.ExecSQL(QStringLiteral("DELETE FROM txcli"));
        QSqlQuery clienti = local.Prepare(QStringLiteral(
            "INSERT INTO txcli (Id_Cli, Nominativo, Validita, Estremi, Indirizzo) VALUES (?, ?, ?, ?, ?)"));
        for (const orders::DocumentoCercato &d : fixture.documenti)
            db::Exec(clienti, {d.codice, d.nominativo, d.data, d.numero, d.tipoDoc});
        QSqlQuery inserisci = local.Prepare(QStringLiteral(
            "INSERT INTO Bordero (Id_Art, Cod_Art, Descriz, Descriz2, Id_Imb, Id_Mis, Formato, Ordinato, "
            "Confezione, Cod_Rep, Posizione, UnitarioIE, Seriemag, Id_Rep) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int codArt : std::as_const(ordine)) {
            Riga &r = righe[codArt];
            // Only now is the total final, all documents having been read.
            r.valori[7] = r.ordinato;
            db::Exec(inserisci, r.valori);
        }
        transazione.Commit();
    }
}

} // namespace

// A fixed count, the same for both, so that each side refills the tables equally often.
V2K_BENCHMARK(ListaCarico).Unit(benchmark::kMillisecond).Iterations(20);
V2K_BENCHMARK(InserimentiPreparati).Unit(benchmark::kMillisecond).Iterations(20);

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Console);
}
