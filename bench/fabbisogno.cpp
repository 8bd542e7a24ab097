// The purchase requirement (orders::Ricerca) over 20,000 commitment lines and 2,000 late order
// lines on 5,000 articles, against a driver loop over the same two queries that reads stock and
// quantity on order once per article through prepared GIACENZA and ORDINATO calls and writes
// the local Fabbisogno with a prepared insert in one transaction. Both run in pairs, the first
// side alternating; the medians, their ratio and its goal (1.5) are reported.
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "orders/FabbisognoDati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Pairs.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr double Goal = 1.5;
// Used both to divide the line counts into documents (20,000 lines make 4,000 documents, 2,000
// make 400) and as the inner loop limit. It must stay at 10 or below, since line keys are the
// document number times 10 plus the line index.
constexpr int LinesPerDocument = 5;

using bench::Quick;

int Commitments()
{
    return Quick() ? 200 : 20000;
}
int LateLines()
{
    return Quick() ? 20 : 2000;
}
int Articles()
{
    return Quick() ? 50 : 5000;
}
int PairCount()
{
    return Quick() ? 1 : 5;
}

struct Fixture {
    TDati dati;

    Fixture()
    {
        bench::Connect(dati);
        dati.OpenPuntatori();
        // The settings are changed through the dataset itself, so it already holds the new values
        // and needs no Refresh. The 30 days are repeated in Opzioni and the two must agree.
        dati.Puntatori->Edit();
        dati.Puntatori->FieldByName(QStringLiteral("GiacenzaUnita")).SetAsString(QStringLiteral("N"));
        dati.Puntatori->FieldByName(QStringLiteral("OrdineScaduto")).SetAsInteger(30);
        dati.Puntatori->Post();
        db::Database &main = *dati.Database2;
        // Remainders vary the articles. Article 6 gets a NULL minimum stock and 6 pieces, article
        // 7 a minimum of 2 and none in stock. The NULLs on every third article exercise the
        // fallback to 1 in RawMs.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, SCORTAMIN) VALUES (:I, 'A' || LPAD(:I, 6, "
                "'0'), 'Articolo ' || :I, IIF(MOD(:I, 3) = 0, NULL, MOD(:I, 5))); "
                "INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (:I, 1, MOD(:I, 7)); "
                "I = I + 1; END END")
                .arg(Articles()));
        main.ExecSQL(
            QStringLiteral("INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'C1', 'Cliente')"));
        main.ExecSQL(QStringLiteral(
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'F1', 'Fornitore')"));
        // The remainder plus 1 keeps article codes between 1 and Articles(). With 5,000 articles,
        // document 1 asks for 8, 21, 34, 47 and 60, three pieces each, so the requests are
        // scattered and many lines share an article.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE O INTEGER = 1; DECLARE L INTEGER; BEGIN "
                "WHILE (O <= %1) DO BEGIN "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, DATADOC, CODICE, SOGGETTO) "
                "VALUES (:O, :O, 'Impegnativo', :O, CURRENT_DATE, 1, 'Clienti'); "
                "L = 0; WHILE (L < %2) DO BEGIN "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, CONFEZIONE, "
                "COLLIOMAGGIO, "
                "CONFEZIONEOMAGGIO, CALCOLA) VALUES (:O * 10 + :L, :O, MOD(:O * 7 + :L * 13, %3) + 1, 1, 3, "
                "0, 0, "
                "'N'); L = L + 1; END O = O + 1; END END")
                .arg(Commitments() / LinesPerDocument)
                .arg(LinesPerDocument)
                .arg(Articles()));
        // Order keys start at 1,000,000 and their line keys at 10,000,000, far above those of the
        // commitments, as both kinds share FATTURE and MAGAZZINO. The date, 100 days back, is well
        // past the 30-day limit, and every fourth document has INOLTRATO 'N'.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE O INTEGER = 1; DECLARE L INTEGER; BEGIN "
                "WHILE (O <= %1) DO BEGIN "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, DATADOC, CODICE, SOGGETTO, "
                "INOLTRATO) VALUES (1000000 + :O, 1000000 + :O, 'Ordine', :O, DATEADD(-100 DAY TO "
                "CURRENT_DATE), 1, "
                "'Fornitori', IIF(MOD(:O, 4) = 0, 'N', 'S')); "
                "L = 0; WHILE (L < %2) DO BEGIN "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, CONFEZIONE, "
                "COLLIOMAGGIO, "
                "CONFEZIONEOMAGGIO, CALCOLA) VALUES (10000000 + :O * 10 + :L, 1000000 + :O, MOD(:O * 11 + :L "
                "* 17, "
                "%3) + 1, 1, 2, 0, 0, 'N'); L = L + 1; END O = O + 1; END END")
                .arg(LateLines() / LinesPerDocument)
                .arg(LinesPerDocument)
                .arg(Articles()));
        bench::RecomputeStatistics(*dati.Database2);
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// Both sides take their options from here, so they always select by the same conditions.
orders::OpzioniFabbisogno Opzioni()
{
    orders::OpzioniFabbisogno o;
    o.ordineScaduto = 30;
    return o;
}

// The fixture is fetched after the timer has started, so it must exist already; Requirement sees
// to that.
double RicercaMs()
{
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(orders::Ricerca(Shared().dati, Opzioni()));
    return double(timer.nsecsElapsed()) / 1e6;
}

// Does the job by hand in three steps: late order lines first, then commitments, both merged by
// article in a hash, and finally the hash written to the local table. Everything from building the
// conditions to the commit is inside the measured time.
double RawMs()
{
    TDati &dati = Shared().dati;
    db::Database &main = *dati.Database2;
    QElapsedTimer timer;
    timer.start();
    db::Transaction reads(main, db::Database::Access::ReadOnly);
    const orders::Condizione impegni = orders::CondizioneImpegnativi(Opzioni());
    const orders::Condizione ritardi = orders::CondizioneRitardi(Opzioni());
    QSqlQuery giacenza = main.Prepare(QStringLiteral("EXECUTE PROCEDURE GIACENZA(?)"));
    QSqlQuery ordinato = main.Prepare(QStringLiteral("EXECUTE PROCEDURE ORDINATO(?)"));
    QHash<int, std::pair<double, double>> quantita;
    // Returns stock and quantity on order for an article, running the two procedures only the
    // first time it is asked for. An article found in both result sets therefore costs one pair of
    // calls. A procedure that returns no row counts as 0.
    const auto di = [&](int articolo) {
        auto it = quantita.constFind(articolo);
        if (it != quantita.constEnd()) return it.value();
        giacenza.addBindValue(articolo);
        ordinato.addBindValue(articolo);
        if (!giacenza.exec() || !ordinato.exec()) throw std::runtime_error("procedure");
        const double g = giacenza.next() ? giacenza.value(0).toDouble() : 0;
        const double o = ordinato.next() ? ordinato.value(0).toDouble() : 0;
        return quantita.insert(articolo, {g, o}).value();
    };
    // One output row per article. The late query fills ritardo and the commitment query fills
    // richiesta and fabbisogno; whichever is missing stays 0.
    struct Riga {
        QString idArt, descrizione;
        double richiesta = 0, giacenza = 0, ordinato = 0, fabbisogno = 0, ritardo = 0;
        QVariant scorta;
    };
    QHash<int, Riga> righe;
    QSqlQuery late = main.Run(
        QStringLiteral("select a.id_art,a.cod_art,a.descriz,a.scortamin,sum(m.colli*m.confezione+"
                       "m.colliomaggio*m.confezioneomaggio) from articoli a,fatture f,magazzino m ") +
            ritardi.testo + QStringLiteral(" group by id_art,descriz,cod_art,scortamin"),
        ritardi.valori);
    // Each late article gets a row here without any test on its need, so it is written even if the
    // commitments turn out to be covered.
    while (late.next()) {
        Riga &r = righe[late.value(1).toInt()];
        std::tie(r.giacenza, r.ordinato) = di(late.value(1).toInt());
        r.idArt = late.value(0).toString();
        r.descrizione = late.value(2).toString();
        // A NULL minimum stock becomes 1, while a stored 0 is kept as 0.
        r.scorta = late.value(3).isNull() ? QVariant(1.0) : late.value(3);
        r.ritardo = late.value(4).toDouble();
    }
    QSqlQuery open =
        main.Run(QStringLiteral("select a.id_art,a.cod_art,a.descriz,a.scortamin,sum(m.colli*m.confezione+"
                                "m.colliomaggio*m.confezioneomaggio) from articoli a,fatture f,magazzino "
                                "m,clienti c ") +
                     impegni.testo + QStringLiteral(" group by id_art,descriz,cod_art,scortamin"),
                 impegni.valori);
    while (open.next()) {
        const auto [g, o] = di(open.value(1).toInt());
        // What is requested, less stock and quantity on order: 12 requested with 5 in stock and 4
        // on order leaves 3. At zero or below the article is skipped, but a row already made by
        // the late query remains with richiesta and fabbisogno at 0.
        const double esigenza = open.value(4).toDouble() - g - o;
        if (!(esigenza > 0)) continue;
        // Finds the row left by the late query or creates a new one. Only the fields assigned
        // below change, so an existing ritardo survives.
        Riga &r = righe[open.value(1).toInt()];
        r.giacenza = g;
        r.ordinato = o;
        r.idArt = open.value(0).toString();
        r.descrizione = open.value(2).toString();
        r.scorta = open.value(3).isNull() ? QVariant(1.0) : open.value(3);
        r.richiesta = open.value(4).toDouble();
        r.fabbisogno = esigenza;
    }
    db::Database &local = *dati.Database3;
    // Emptying the table and refilling it belong to one transaction, so the inserts are not
    // committed one at a time.
    db::Transaction scrittura(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Fabbisogno"));
    QSqlQuery insert =
        local.Prepare(QStringLiteral("INSERT INTO Fabbisogno (Codice, Id_Art, Descrizione, Richiesta, "
                                     "Giacenza, Ordinato, Fabbisogno, Lavorato, Ritardo, Scorta) VALUES "
                                     "(?,?,?,?,?,?,?,0,?,?)"));
    for (auto it = righe.constBegin(); it != righe.constEnd(); ++it) {
        const Riga &r = it.value();
        // The order must match the column list. There are nine values for ten columns because
        // Lavorato is a literal 0 in the statement.
        for (const QVariant &v : {QVariant(it.key()), QVariant(r.idArt), QVariant(r.descrizione),
                                  QVariant(r.richiesta), QVariant(r.giacenza), QVariant(r.ordinato),
                                  QVariant(r.fabbisogno), QVariant(r.ritardo), r.scorta})
            insert.addBindValue(v);
        if (!insert.exec()) throw std::runtime_error(insert.lastError().text().toStdString());
    }
    scrittura.Commit();
    // The clock is read after the commit, so the cost of making the rows durable is counted.
    return double(timer.nsecsElapsed()) / 1e6;
}

void Requirement(benchmark::State &state)
{
    // Builds the fixture before the first pair; otherwise its whole setup would be charged to
    // whichever side ran first.
    Shared();
    bench::RunPairs(state, "ricerca_ms", Goal, &RicercaMs, &RawMs);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Gui, [] {
        // Each iteration is one pair, so the iteration count is the number of pairs: five, or one
        // in a quick run.
        bench::Register("FabbisognoRicerca", &Requirement)
            .UseManualTime()
            .Iterations(PairCount())
            .Unit(benchmark::kMillisecond);
    });
}
