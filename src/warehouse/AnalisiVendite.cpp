/*
 * Turns stored sales into an analysis with costs, by article and by department. Two queries on the
 * main database, one for a period and one for a document, give rows of the same shape;
 * AnalizzaVendite then flips their sign, looks up each article, finds its unit cost and fills
 * cassa and plu in the local database. Running totals grow with the rows and are handed to the
 * caller's callback.
 */
#include "warehouse/AnalisiVendite.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

#include <cmath>

namespace warehouse {

namespace {

// Relies on column order alone: code, quantity, value. Both queries below must keep it; signs pass
// through unchanged.
QList<VenditaArticolo> Leggi(QSqlQuery query)
{
    QList<VenditaArticolo> vendite;
    while (db::Avanti(query))
        vendite.append({query.value(0).toInt(), query.value(1).toDouble(), query.value(2).toDouble()});
    return vendite;
}

} // namespace

QList<VenditaArticolo> VenditePeriodo(db::Database &main, const SceltaVendite &scelta)
{
    QString condizione = QStringLiteral("where codice>0");
    // Values are bound by position, so their order must follow the question marks in the text: the
    // two dates inside venditeper, then causale, then deposit. A new condition has to append its
    // text and its value together.
    QVariantList params{scelta.inizio, scelta.fine};
    if (!scelta.causale.isEmpty()) {
        condizione += QStringLiteral(" and causale=?");
        params << scelta.causale;
    }
    if (scelta.deposito > 0) {
        condizione += QStringLiteral(" and pdv=?");
        params << scelta.deposito;
    }
    return Leggi(main.Run(QStringLiteral("select codice,sum(quantita) as qta_vend,sum(valore) as imp_vend "
                                         "from venditeper(?, ?) ") +
                              condizione + QStringLiteral(" group by codice"),
                          params));
}

QList<VenditaArticolo> VenditeDocumento(db::Database &main, int seriePrima)
{
    // Free goods count in the quantity but not in the value. The four discounts apply one after
    // another: 100 less 10% and 5% gives 85.5, not 85. Without coalesce a single null column would
    // make the line's product null, and sum would skip it.
    return Leggi(main.Run(
        QStringLiteral(
            "select m.codicearticolo,"
            "sum((coalesce(m.colli,0)*coalesce(m.confezione,0)"
            "+coalesce(m.colliomaggio,0)*coalesce(m.confezioneomaggio,0))*c.moltiplicatore) as qta_vend,"
            "sum(coalesce(m.colli,0)*coalesce(m.confezione,0)*coalesce(m.unitarioie,0)"
            "*(1-coalesce(m.sc1,0)/100)*(1-coalesce(m.sc2,0)/100)"
            "*(1-coalesce(m.sc3,0)/100)*(1-coalesce(m.sc4,0)/100)*c.moltiplicatore) as imp_vend "
            "from magazzino m join codmag c on c.id_mag=m.id_mag "
            "where m.serieprima=? and m.calcola='S' and m.codicearticolo>0 group by m.codicearticolo"),
        {seriePrima}));
}

TotaliVendite AnalizzaVendite(TDati &dati, const QList<VenditaArticolo> &vendite, const CostoVendite &costo,
                              const std::function<void(const TotaliVendite &, int)> &avanza)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    QSqlQuery &articolo = main.CachedRead(
        QStringLiteral("select a.id_art,a.descriz,a.cod_rep,r.escludi,r.des_rep,r.sottoreparto,r.famiglia "
                       "from articoli a left join reparti r on r.cod_rep=a.cod_rep where a.cod_art=?"));
    QSqlQuery &acquisti = main.CachedRead(QStringLiteral("execute procedure ACQUISTI(?, ?, ?)"));
    QSqlQuery &listino = main.CachedRead(QStringLiteral("execute procedure PREZZOLISTINO(?)"));

    const auto costoListino = [&](int codice) {
        if (costo.soloAcquisti) return 0.0;
        db::Exec(listino, {codice});
        const double c = db::Avanti(listino) ? listino.value(0).toDouble() : 0;
        listino.finish();
        return app::RoundHalfAwayFromZero(c, 4);
    };
    // With costoFifo the first column is divided by the sixth and rounded to 4 decimals: 30 over
    // 12 gives 2.5. A zero divisor, no row or a zero result falls back to the list price, which is
    // itself 0 under soloAcquisti.
    const auto costoUnitario = [&](int codice, double quantita) {
        if (!costo.costoFifo) return costoListino(codice);
        // Returns ask for their absolute quantity, and a zero quantity asks for 1.
        const double giacenza = quantita == 0 ? 1 : std::abs(quantita);
        db::Exec(acquisti, {codice, giacenza, costo.dataCosto});
        double c = 0;
        if (db::Avanti(acquisti)) {
            const double qua = acquisti.value(5).toDouble(); // LIFO, ULT, GIO, FORN, PEZ, QUA
            if (qua != 0) c = app::RoundHalfAwayFromZero(std::abs(acquisti.value(0).toDouble() / qua), 4);
        }
        acquisti.finish();
        return c != 0 ? c : costoListino(codice);
    };

    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM cassa"));
    local.ExecSQL(QStringLiteral("DELETE FROM plu"));
    QSqlQuery aggiorna = local.Prepare(
        QStringLiteral("UPDATE cassa SET Venduto = Venduto + ?, Costo = Costo + ?, VendutoC = VendutoC + ?, "
                       "Referenze = Referenze + 1 WHERE Cod_Rep = ?"));
    QSqlQuery reparto = local.Prepare(QStringLiteral(
        "INSERT INTO cassa (Cod_Rep, Reparto, Famiglia, SubFamiglia, Venduto, Costo, VendutoC, "
        "Referenze) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"));
    QSqlQuery plu = local.Prepare(QStringLiteral("INSERT INTO plu (Codice, Descrizione, Quantita, Venduto, "
                                                 "Costo, VendutoC) VALUES (?, ?, ?, ?, ?, ?)"));

    TotaliVendite totali;
    int riga = 0;
    for (const VenditaArticolo &vendita : vendite) {
        // Sales come in negative: -3 pieces for -30 become 3 and 30, while a net return ends up
        // negative. At a unit cost of 6.5 the row costs 19.5.
        const double q = -vendita.quantita;
        const double v = -vendita.valore;
        ++totali.lette;
        totali.imponibile += v;
        db::Exec(articolo, {vendita.codice});
        const bool trovato = db::Avanti(articolo);
        const QString idArt = trovato ? articolo.value(0).toString() : QString();
        const QString descriz = trovato ? articolo.value(1).toString() : QString();
        const int codRep = trovato ? articolo.value(2).toInt() : 0;
        const bool escluso = trovato && articolo.value(3).toString() == QLatin1String("S");
        const QString desRep = trovato ? articolo.value(4).toString() : QString();
        const QString sottoreparto = trovato ? articolo.value(5).toString() : QString();
        const QString famiglia = trovato ? articolo.value(6).toString() : QString();
        // The columns are copied out above because a finished query no longer gives values.
        articolo.finish();
        // An article that is not found or is excluded still counts in lette and imponibile, but
        // writes no row and leaves codice as it was.
        if (!trovato) {
            ++totali.nonTrovate;
        } else if (!escluso) {
            totali.codice = idArt;
            const double c = costoUnitario(vendita.codice, q);
            const bool costato = c != 0;
            const double valoreCosto = q * c;
            // VendutoC takes only sales that have a cost, so it can be set against Costo.
            const double vendutoC = costato ? v : 0;
            db::Exec(aggiorna, {v, valoreCosto, vendutoC, codRep});
            // cassa starts empty, so the first article of a department updates nothing and inserts
            // the row with Referenze 1; later ones add to it.
            if (aggiorna.numRowsAffected() == 0)
                db::Exec(reparto, {codRep, desRep, sottoreparto, famiglia, v, valoreCosto, vendutoC});
            db::Exec(plu, {idArt, descriz, q, v, valoreCosto, costato ? QVariant(v) : QVariant(0.0)});
            if (costato) {
                ++totali.costati;
                totali.ricavi += v;
                totali.costo += valoreCosto;
            }
        }
        if (avanza) avanza(totali, ++riga);
    }
    transazione.Commit();
    return totali;
}

} // namespace warehouse
