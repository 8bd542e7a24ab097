/*
 * The purchase statistics of one supplier are worked out article by article and written to the
 * local table Ordifor. A first query on the main database collects the supplier's articles, then
 * prepared queries are run again for each one to get its purchases, sales, stock and last
 * purchase. The purchase-count filter and the lack of recent movements can drop an article on the
 * way. Emptying and refilling the table share one transaction, so the old rows are replaced only
 * if the whole run succeeds.
 */
#include "warehouse/AcquistiFornitore.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace warehouse {

namespace {

// An unset year means that the query gave no row for it, which is different from a row of zeros:
// the first is written as NULL, the second as 0.
struct Anni {
    std::optional<std::pair<double, double>> corrente, precedente; // quantity, value
};

// The rows of "anno, quantita, valore" for the two years.
Anni PerAnno(QSqlQuery &query, const QVariantList &params, int annoCorrente)
{
    db::Exec(query, params);
    Anni anni;
    while (db::Avanti(query)) {
        // With 2024 as the current year, the row of 2024 goes to corrente, that of 2023 to
        // precedente, and other years are ignored. Values are assigned and not added up, so the
        // query must give one row per year, as its "group by anno" does.
        const int anno = query.value(0).toInt();
        const std::pair<double, double> riga{query.value(1).toDouble(), query.value(2).toDouble()};
        if (anno == annoCorrente)
            anni.corrente = riga;
        else if (anno == annoCorrente - 1)
            anni.precedente = riga;
    }
    // Ends the result so that the same prepared query can be run for the next article.
    query.finish();
    return anni;
}

// The 0 given for no quantity avoids the division and is then read by Ricarico as a missing price
// or cost.
double Unitario(double valore, double quantita)
{
    return quantita != 0 ? valore / quantita : 0;
}

// The markup of a price over a cost, in percent; none when either is zero.
QVariant Ricarico(double prezzo, double costo)
{
    if (prezzo == 0 || costo == 0) return {};
    // A price of 15 over a cost of 10 gives 50. The empty QVariant returned above is stored as
    // NULL, so an unknown markup is not mistaken for one of 0 percent.
    return (prezzo - costo) / costo * 100;
}

} // namespace

// " 3 " gives 3, while "3,5" and an empty text give 0. A negative number is returned as it is, and
// like 0 it leaves the purchase-count filter off, since the filter asks for a value above 0.
int NumeroAcquisti(const QString &testo)
{
    bool ok = false;
    const int numero = testo.trimmed().toInt(&ok);
    return ok ? numero : 0;
}

int StatisticaAcquistiFornitore(TDati &dati, const SceltaAcquistiFornitore &scelta,
                                const std::function<void(int, int, const QString &)> &avanza)
{
    // The archives are read from Database2, and the result goes to Database3. The transaction
    // below is opened on the second alone.
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    const int annoCorrente = scelta.oggi.year();

    // Department and sub-department are bound, so that any name matches as typed.
    QString sql = QStringLiteral(
        "select distinct m.codicearticolo,a.id_art,a.descriz,r.des_rep,r.sottoreparto "
        "from magazzino m,codmag c,fatture f,articoli a,reparti r "
        "where m.id_mag=c.id_mag and c.causale='Acquisto' and m.calcola='S' and m.serieprima=f.serieprima "
        "and f.codice=? and m.codicearticolo>0 and m.codicearticolo=a.cod_art and r.cod_rep=a.cod_rep");
    // The values are bound by position, so each one must be appended in the same order as its
    // question mark: supplier, department, sub-department.
    QVariantList params{scelta.fornitore};
    if (!scelta.reparto.isEmpty()) {
        sql += QStringLiteral(" and r.des_rep=?");
        params << scelta.reparto;
    }
    if (!scelta.sottoreparto.isEmpty()) {
        sql += QStringLiteral(" and r.sottoreparto=?");
        params << scelta.sottoreparto;
    }
    // The order chosen here is also the order in which the rows are written to Ordifor.
    sql +=
        scelta.perDescrizione ? QStringLiteral(" order by a.descriz") : QStringLiteral(" order by a.id_art");
    struct Articolo {
        int codice;
        QString idArt, descriz;
    };
    // The articles are all read before the work on them starts. This gives the total needed for
    // the progress, and lets the query end before the others run.
    QList<Articolo> articoli;
    {
        QSqlQuery query = main.Run(sql, params);
        while (db::Avanti(query))
            articoli.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    }

    // These queries are prepared once and run for each article with new values. Purchases are
    // asked by article and supplier, sales by article alone, so the sales cover the article
    // whoever supplied it.
    QSqlQuery numero = main.Prepare(QStringLiteral("select data from numeroacquisti(?)"));
    QSqlQuery codiceFornitore =
        main.Prepare(QStringLiteral("select id_for from listfor where cod_art=? and cod_for=?"));
    QSqlQuery acquisti = main.Prepare(QStringLiteral(
        "select anno,sum(quantita) as quantita,sum(valore) as valore from settacqf(?, ?) group by anno"));
    QSqlQuery vendite = main.Prepare(QStringLiteral(
        "select anno,sum(quantita) as quantita,sum(valore) as valore from settmov(?) group by anno"));
    QSqlQuery costi = main.Prepare(QStringLiteral("execute procedure ACQUISTI(?, ?, ?)"));
    QSqlQuery nominativo = main.Prepare(QStringLiteral("select nominativo from fornitori where cod_cli=?"));

    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
    QSqlQuery inserisci = local.Prepare(
        QStringLiteral("INSERT INTO Ordifor (Cod_Art, Id_Art, Descriz, AcqACQ, AcqACV, AcqAPQ, AcqAPV, "
                       "VenACQ, VenACV, VenAPQ, "
                       "VenAPV, VenACS, VenAPS, ScorteQnt, ScorteVal, UltFData, UltFCod, UltFVal, UltFQnt) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

    // The date is read once, at the first article that needs it. With the filter off, or with no
    // article found, a wrong date is never looked at and raises no error.
    std::optional<QDate> limite;
    int scritti = 0, fatti = 0;
    const int totale = int(articoli.size());
    for (const Articolo &articolo : articoli) {
        // Here the count is still that of the articles finished. The later calls for the same
        // article come after the increment and so include it.
        if (avanza) avanza(fatti, totale, {});
        ++fatti;
        if (scelta.numeroAcquisti > 0) {
            if (!limite) {
                limite = ParseDate(scelta.dataLimite);
                if (!limite->isValid())
                    throw db::Error(QStringLiteral("'%1' non è una data valida").arg(scelta.dataLimite));
            }
            db::Exec(numero, {articolo.codice});
            int conta = 0;
            QDate prima;
            while (db::Avanti(numero)) {
                // Only the first row gives the date, so the test relies on the procedure returning
                // the earliest purchase first.
                if (conta++ == 0) prima = numero.value(0).toDate();
            }
            numero.finish();
            // With a maximum of 2 and a limit of 31/12/2023, an article bought twice from
            // 10/05/2023 stays, one bought three times is dropped, and so is one first bought on
            // 02/01/2024. Without any row prima is a null date, which sorts before every valid
            // one, so the article stays.
            if (conta > scelta.numeroAcquisti || prima > *limite) continue;
        }

        db::Exec(codiceFornitore, {articolo.codice, scelta.fornitore});
        // The supplier's own code for the article is preferred, and the code from our archive is
        // used when there is none or it is empty.
        QString idArt = db::Avanti(codiceFornitore) ? codiceFornitore.value(0).toString() : QString();
        codiceFornitore.finish();
        if (idArt.isEmpty()) idArt = articolo.idArt;

        if (avanza) avanza(fatti, totale, QStringLiteral("Fase controllo acquisti ........"));
        const Anni acq = PerAnno(acquisti, {articolo.codice, scelta.fornitore}, annoCorrente);
        if (avanza) avanza(fatti, totale, QStringLiteral("Fase controllo vendite .........."));
        const Anni ven = PerAnno(vendite, {articolo.codice}, annoCorrente);
        // The first query sets no limit on the year, so articles with only older movements reach
        // this point and are dropped here. They count as done in the progress but not in the
        // number returned.
        if (!acq.corrente && !acq.precedente && !ven.corrente && !ven.precedente) continue;
        if (avanza) avanza(fatti, totale, QStringLiteral("Fase controllo scorte .........."));

        const auto valore = [](const std::optional<std::pair<double, double>> &riga, bool quantita) {
            return riga ? QVariant(quantita ? riga->first : riga->second) : QVariant();
        };
        // Sales come out of the movements negative.
        const auto venduto = [](const std::optional<std::pair<double, double>> &riga, bool quantita) {
            return riga ? QVariant(-(quantita ? riga->first : riga->second)) : QVariant();
        };
        // For the arithmetic a missing year becomes 0. The columns themselves are filled through
        // valore and venduto, which keep it NULL.
        const double acqACQ = acq.corrente ? acq.corrente->first : 0;
        const double acqACV = acq.corrente ? acq.corrente->second : 0;
        const double acqAPQ = acq.precedente ? acq.precedente->first : 0;
        const double acqAPV = acq.precedente ? acq.precedente->second : 0;
        const double venACQ = ven.corrente ? -ven.corrente->first : 0;
        const double venACV = ven.corrente ? -ven.corrente->second : 0;
        const double venAPQ = ven.precedente ? -ven.precedente->first : 0;
        const double venAPV = ven.precedente ? -ven.precedente->second : 0;
        const double costoPrecedente = Unitario(acqAPV, acqAPQ);
        // Without purchases this year, last year's cost stands in.
        const double costoCorrente = acqACQ != 0 ? acqACV / acqACQ : costoPrecedente;

        const double giacenza = dati.Giacenza(articolo.codice);
        db::Exec(costi, {articolo.codice, giacenza, scelta.oggi});
        QVariant scorteQnt, scorteVal, ultData, ultCod, ultVal, ultQnt;
        if (db::Avanti(costi)) {
            // A stock of 0 leaves both columns NULL. A negative stock keeps its sign in the
            // quantity, while the value is made positive and rounded to four decimals: -12.34567
            // becomes 12.3457.
            if (giacenza != 0) {
                scorteQnt = giacenza;
                scorteVal = app::RoundHalfAwayFromZero(std::abs(costi.value(0).toDouble()), 4);
            }
            const int forn = costi.value(3).toInt();
            // Without a supplier code above 0 there is no last purchase to report, and its four
            // columns stay NULL.
            if (forn > 0) {
                ultData = costi.value(2).toDate();
                ultVal = costi.value(1).toDouble();
                ultQnt = costi.value(4).toDouble();
                db::Exec(nominativo, {forn});
                // UltFCod receives the supplier's name and not its code, or an empty text when the
                // name is not found.
                ultCod = db::Avanti(nominativo) ? nominativo.value(0).toString() : QString();
                nominativo.finish();
            }
        }
        costi.finish();

        // The nineteen values are matched to the columns by position only, so a change here must
        // follow the column list of the INSERT above.
        db::Exec(inserisci,
                 {articolo.codice, idArt, articolo.descriz, valore(acq.corrente, true),
                  valore(acq.corrente, false), valore(acq.precedente, true), valore(acq.precedente, false),
                  venduto(ven.corrente, true), venduto(ven.corrente, false), venduto(ven.precedente, true),
                  venduto(ven.precedente, false), Ricarico(Unitario(venACV, venACQ), costoCorrente),
                  Ricarico(Unitario(venAPV, venAPQ), costoPrecedente), scorteQnt, scorteVal, ultData, ultCod,
                  ultVal, ultQnt});
        ++scritti;
    }
    // Articles skipped at the end of the list report no further phase, so this call brings the
    // progress to its full count.
    if (avanza) avanza(totale, totale, {});
    // Leaving before this point by an exception, even one thrown by avanza, gives up both the
    // deletion and the new rows.
    transazione.Commit();
    return scritti;
}

} // namespace warehouse
