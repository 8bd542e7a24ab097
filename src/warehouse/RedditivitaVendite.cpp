/*
 * Rebuilds the local Reddito table in two passes inside one local transaction, reading documents
 * and prices from the main database. The first pass sends grouped sales lines through a filter on
 * department and supplier and merges them into one row per article. The second reads the merged
 * rows back and writes a cost on each, so it can only run once the quantities are complete.
 * Lookups are loaded into memory beforehand, which keeps the merge free of further queries on the
 * main database. The expense total at the end stands apart: it only reads, and does not touch
 * Reddito.
 */
#include "warehouse/RedditivitaVendite.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace warehouse {

namespace {

// Four decimals is also the threshold for a cost to exist: anything under 0.00005 becomes 0, which
// CostoUnitario takes as nothing found and moves on to its next source.
double Quattro(double valore)
{
    return app::RoundHalfAwayFromZero(valore, 4);
}

struct Reparto {
    bool escluso = false;
    QString descrizione, codice;
};

// The sales lines of the period for the choices, grouped as the analysis reads them; with
// `articolo` for that article alone.
QSqlQuery Vendite(db::Database &main, const SceltaRedditivita &scelta, int articolo, bool conCliente)
{
    // The order of the columns is a contract with accumula, which reads them by position.
    // Discounts cascade instead of adding up: 2 packs of 10 at 5.00 with 10% and 5% give 100 ×
    // 0.90 × 0.95 = 85.50, then the free goods' value comes off and the exchange rate applies. The
    // coalesce calls matter because one null factor would make the line's whole value null and
    // drop it from the sum.
    QString sql = QStringLiteral(
        "select a.cod_art,a.id_art,a.descriz,i.omaggio,a.cod_rep,a.id_sub,a.confezione,m.id_mag,"
        "sum(coalesce(m.colli,0)*coalesce(m.confezione,0)+coalesce(m.colliomaggio,0)*"
        "coalesce(m.confezioneomaggio,0)) as quantita,"
        "cast(sum(((((((coalesce(m.colli,0)*coalesce(m.confezione,0)*coalesce(m.unitarioie,0))*"
        "(1-coalesce(m.sc1,0)/100))*(1-coalesce(m.sc2,0)/100))*(1-coalesce(m.sc3,0)/100))*"
        "(1-coalesce(m.sc4,0)/100))-coalesce(m.valoreomaggioie,0))*d.cambio) as numeric(15,2)) as valore "
        "from fatture f,magazzino m,iva i,divise d,articoli a "
        "where f.serieprima=m.serieprima and m.cod_iva=i.cod_iva and m.divisa=d.div and f.soggetto='Clienti' "
        "and (f.riferimentofattura=0 or f.riferimentofattura is null or f.scheda='S') ");
    // Placeholders are positional, so each optional condition must append its text and its value
    // together and in the same order.
    QVariantList params;
    if (scelta.causale.isEmpty()) {
        // An exists test only filters; it cannot repeat a stock line and inflate the sums as a
        // join could.
        sql += QStringLiteral("and exists(select id_mag from codmag c where c.id_mag=m.id_mag and "
                              "c.causale='Vendita' and c.statistiche='S') ");
    } else {
        sql += QStringLiteral("and m.id_mag=? ");
        params << scelta.causale;
    }
    sql += QStringLiteral("and m.codicearticolo=a.cod_art");
    if (conCliente && scelta.cliente > 0) {
        sql += QStringLiteral(" and f.codice=?");
        params << scelta.cliente;
    }
    if (scelta.agente > 0) {
        sql += QStringLiteral(" and f.agente=?");
        params << scelta.agente;
    }
    if (scelta.reparto > 0) {
        sql += QStringLiteral(" and a.cod_rep=?");
        params << scelta.reparto;
    }
    sql += QStringLiteral(" and f.datadoc>=? and f.datadoc<?");
    // The upper bound is midnight after the last day and is excluded: for a period ending 31
    // January it is 1 February 00:00, so documents carrying a time on the 31st still count.
    params << QDateTime(scelta.inizio, QTime(0, 0)) << QDateTime(scelta.fine.addDays(1), QTime(0, 0));
    if (scelta.deposito > 0) {
        sql += QStringLiteral(" and m.magazzino=?");
        params << scelta.deposito;
    }
    if (articolo > 0) {
        sql += QStringLiteral(" and m.codicearticolo=?");
        params << articolo;
    }
    // The causale and the free-goods flag stay in the grouping because the multiplier and the
    // zeroing of the value depend on them. One article can therefore come back in several rows,
    // which accumula merges.
    sql += QStringLiteral(" group by cod_art,omaggio,id_art,descriz,cod_rep,id_sub,confezione,id_mag");
    return main.Run(sql, params);
}

} // namespace

double CostoUnitario(db::Database &main, int codArt, const QDate &data, double quantita)
{
    QSqlQuery &acquisti = main.CachedRead(QStringLiteral("execute procedure ACQUISTI(?, ?, ?)"));
    db::Exec(acquisti, {codArt, quantita, data});
    double lifo = 0, ultimo = 0;
    if (db::Avanti(acquisti)) {
        const double qua = acquisti.value(5).toDouble();
        // The first column is a total for the quantity in the sixth: 250 over 100 gives 2.50. A
        // zero quantity leaves lifo at 0, so the next source is tried.
        if (qua != 0) lifo = Quattro(std::abs(acquisti.value(0).toDouble() / qua));
        ultimo = Quattro(std::abs(acquisti.value(1).toDouble()));
    }
    // The cached statement outlives this call, so its cursor is closed before the next execution.
    acquisti.finish();
    if (lifo != 0) return lifo;
    if (ultimo != 0) return ultimo;
    QSqlQuery &listino = main.CachedRead(QStringLiteral("execute procedure PREZZOLISTINO(?)"));
    db::Exec(listino, {codArt});
    const double costo = db::Avanti(listino) ? Quattro(listino.value(0).toDouble()) : 0;
    listino.finish();
    return costo;
}

int CalcolaRedditivita(TDati &dati, const SceltaRedditivita &scelta,
                       const std::function<void(const QString &, int, int)> &avanza)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;

    QHash<int, Reparto> reparti;
    {
        QSqlQuery q = main.Run(QStringLiteral("select cod_rep,escludi,des_rep,id_rep from reparti"));
        while (db::Avanti(q))
            reparti.insert(q.value(0).toInt(), {q.value(1).toString() == QLatin1String("S"),
                                                q.value(2).toString(), q.value(3).toString()});
    }
    QHash<QString, double> moltiplicatori;
    {
        QSqlQuery q = main.Run(QStringLiteral("select id_mag,moltiplicatore from codmag"));
        while (db::Avanti(q))
            moltiplicatori.insert(q.value(0).toString(), q.value(1).toDouble());
    }
    QHash<QString, QString> subfamiglie; // "cod_rep;id_sub"
    {
        QSqlQuery q = main.Run(QStringLiteral("select cod_rep,id_sub,subfamiglia from subfamiglie"));
        while (db::Avanti(q))
            subfamiglie.insert(q.value(0).toString() + QLatin1Char(';') + q.value(1).toString(),
                               q.value(2).toString());
    }
    // The list drives the search article by article, the set answers the membership test in
    // accumula. The distinct in the query matters: an article listed twice would have its sales
    // added twice.
    QList<int> articoliFornitore;
    QSet<int> delFornitore;
    if (scelta.fornitore > 0) {
        QSqlQuery q = main.Run(
            QStringLiteral(
                "select distinct m.codicearticolo from magazzino m,fatture f "
                "where m.serieprima=f.serieprima and exists(select id_mag from codmag c where "
                "c.id_mag=m.id_mag and c.causale='Acquisto') and f.soggetto='Fornitori' and f.codice=?"),
            {scelta.fornitore});
        while (db::Avanti(q)) {
            articoliFornitore << q.value(0).toInt();
            delFornitore.insert(q.value(0).toInt());
        }
    }

    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Reddito"));
    QSqlQuery aggiorna = local.Prepare(
        QStringLiteral("UPDATE Reddito SET QUANTITA = QUANTITA + ?, VALORE = VALORE + ? WHERE COD_ART = ?"));
    QSqlQuery nuovo = local.Prepare(QStringLiteral(
        "INSERT INTO Reddito (COD_ART, ID_ART, DESCRIZ, QUANTITA, VALORE, COSTO, COD_REP, ID_SUB, "
        "CONFEZIONE, REPARTO, SUBFAMIGLIA, ID_REP) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)"));
    // A sales row: sales unload stock, so the causale's multiplier turns them positive.
    const auto accumula = [&](QSqlQuery &riga) {
        const int codRep = riga.value(4).toInt();
        const auto reparto = reparti.constFind(codRep);
        // A department missing from the table drops the row just like an excluded one.
        if (reparto == reparti.constEnd() || reparto->escluso) return;
        const int codArt = riga.value(0).toInt();
        if (scelta.fornitore > 0 && !delFornitore.contains(codArt)) return;
        // A causale not in the table gives multiplier 0, so its row adds nothing to quantity or
        // value.
        const double m = moltiplicatori.value(riga.value(7).toString());
        const double quantita = riga.value(8).toDouble() * -m;
        // Goods under a free-goods VAT code keep their quantity but bring no revenue, so their
        // cost still weighs on the article.
        const double valore =
            riga.value(3).toString() == QLatin1String("S") ? 0 : riga.value(9).toDouble() * -m;
        db::Exec(aggiorna, {quantita, valore, codArt});
        // No row touched means the article's first appearance, and only then is it inserted; this
        // keeps Reddito at one row per article.
        if (aggiorna.numRowsAffected() > 0) return;
        const QString idSub = riga.value(5).toString();
        db::Exec(nuovo,
                 {codArt, riga.value(1), riga.value(2), quantita, valore, codRep, idSub, riga.value(6),
                  reparto->descrizione, subfamiglie.value(QString::number(codRep) + QLatin1Char(';') + idSub),
                  reparto->codice});
    };

    // With a supplier and no customer the sales are searched one article at a time, unless the
    // priority is inverted; otherwise one query reads them all and accumula discards the articles
    // of other suppliers. The transfer choice is looked at only on the first path.
    const bool dalFornitore = scelta.fornitore > 0 && scelta.cliente == 0 && !scelta.invertiPriorita;
    if (dalFornitore) {
        QSqlQuery transfer =
            main.Prepare(QStringLiteral("select cod_for from listfor where cod_art=? and transfer='S'"));
        int fatti = 0;
        for (int codArt : articoliFornitore) {
            if (avanza) avanza(QString(), fatti++, int(articoliFornitore.size()));
            if (scelta.transferSoloFornitore) {
                db::Exec(transfer, {codArt});
                bool inTransfer = false, suo = false;
                while (db::Avanti(transfer)) {
                    inTransfer = true;
                    suo = suo || transfer.value(0).toInt() == scelta.fornitore;
                }
                transfer.finish();
                // Articles in nobody's transfer stay. One in transfer for suppliers 7 and 9 stays
                // when 9 is chosen, while one in transfer for 7 alone is skipped.
                if (inTransfer && !suo) continue;
            }
            QSqlQuery righe = Vendite(main, scelta, codArt, false);
            while (db::Avanti(righe))
                accumula(righe);
        }
    } else {
        QSqlQuery righe = Vendite(main, scelta, 0, true);
        while (db::Avanti(righe))
            accumula(righe);
    }

    // Costing.
    struct Riga {
        int codArt;
        QString idArt;
        double quantita;
    };
    // The rows are copied out first because the loop below updates the same table.
    QList<Riga> righe;
    {
        QSqlQuery q = local.Run(QStringLiteral("SELECT COD_ART, ID_ART, QUANTITA FROM Reddito"));
        while (db::Avanti(q))
            righe.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble()});
    }
    QSqlQuery costo = local.Prepare(QStringLiteral("UPDATE Reddito SET COSTO = ? WHERE COD_ART = ?"));
    QSqlQuery venduto = main.Prepare(QStringLiteral(
        "select f.datadoc,(f.quantita*c.moltiplicatore) as quantita from vendite('Clienti',?) f,codmag c "
        "where f.id_mag=c.id_mag and c.causale='Vendita' and f.codicearticolo=? order by datadoc desc"));
    int fatti = 0;
    for (const Riga &riga : righe) {
        if (avanza)
            avanza(QStringLiteral("Ricerca movimenti articolo ") + riga.idArt, fatti++, int(righe.size()));
        // The sign is dropped for the purchase lookup, and a net quantity of zero is priced as one
        // piece; the stored cost still comes out 0, being multiplied by the real quantity.
        const double q = riga.quantita == 0 ? 1 : std::abs(riga.quantita);
        double c = 0;
        if (scelta.cliente > 0 && scelta.calcoloAccurato) {
            if (avanza)
                avanza(QStringLiteral("Calcolo costo venduto articolo ") + riga.idArt, fatti,
                       int(righe.size()));
            db::Exec(venduto, {scelta.cliente, riga.codArt});
            double totaleQ = 0, totaleV = 0;
            struct Vendita {
                QDate data;
                double quantita;
            };
            // The sales are gathered and the cursor closed before CostoUnitario runs its own
            // queries on the same connection.
            QList<Vendita> vendite;
            while (db::Avanti(venduto))
                vendite.append({venduto.value(0).toDate(), venduto.value(1).toDouble()});
            venduto.finish();
            for (const Vendita &v : vendite) {
                // The procedure receives no dates, so the period is applied here, both ends
                // included.
                if (v.data < scelta.inizio || v.data > scelta.fine) continue;
                totaleQ += v.quantita;
                totaleV += v.quantita * CostoUnitario(main, riga.codArt, v.data, v.quantita);
            }
            // Average weighted by quantity: 10 pieces at 2.00 and 30 at 2.40 give 92 / 40 = 2.30.
            // With no sales, or with returns that cancel them, c stays 0 and the cost at the end
            // of the period is used below.
            if (totaleQ != 0) c = Quattro(totaleV / totaleQ);
        }
        if (c == 0) c = CostoUnitario(main, riga.codArt, scelta.fine, q);
        // COSTO holds the cost of the whole quantity, not of one piece, and takes the quantity's
        // sign: 40 at 2.30 stores 92.
        db::Exec(costo, {Quattro(riga.quantita * c), riga.codArt});
    }
    if (avanza) avanza(QStringLiteral("Pronto."), int(righe.size()), int(righe.size()));
    transazione.Commit();
    return int(righe.size());
}

double OneriDiversi(db::Database &main, const SceltaRedditivita &scelta)
{
    if (scelta.cliente <= 0 && scelta.fornitore <= 0) return 0;
    const bool cliente = scelta.cliente > 0;
    return main
        .SelectValue(
            QStringLiteral("select sum(m.colli*m.confezione*m.unitarioie) as valore "
                           "from magazzino m,fatture f,reparti r where m.serieprima=f.serieprima and "
                           "m.cod_rep=r.cod_rep and r.spese='S' and f.soggetto=? and f.codice=? and "
                           "f.datadoc>=? and f.datadoc<?"),
            {cliente ? QStringLiteral("Clienti") : QStringLiteral("Fornitori"),
             cliente ? scelta.cliente : scelta.fornitore, QDateTime(scelta.inizio, QTime(0, 0)),
             QDateTime(scelta.fine.addDays(1), QTime(0, 0))})
        .toDouble();
}

} // namespace warehouse
