/*
 * Supplies the SQL for an article's stock, details and movements, the arithmetic on the results,
 * and the one write that corrects a movement line. The query builders return text with named
 * parameters, which the caller binds and opens. Purchase costs are read once and then set against
 * each movement row to give its average price and markups. A correction recognises its line by the
 * quantities the list showed, and its messages name the document the line belongs to.
 */
#include "warehouse/Giacenze.h"

#include "app/Contesa.h"
#include "platform/core/DecimalText.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace warehouse::giacenze {

namespace {

// Packages times pieces per package, plus the free goods, times the causale's sign: 2 × 6 sold and
// 1 × 6 free with a multiplier of −1 give −18.
const QString kQuantita = QStringLiteral(
    "sum((m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio)*c.moltiplicatore) as quantita");
// Kept as one text because SqlDettagli needs the same sum in its select list and in its HAVING.
const QString kGiacenzaDettaglio =
    QStringLiteral("sum(((d.quantita*d.collin)+(d.omaggio*d.collio))*c.moltiplicatore)");

} // namespace

// The joins are inner ones: a movement counts only if its product code is in listfor for the
// article. An article without such movements gives no row at all, rather than a row with 0, so
// callers must expect an empty result.
QString SqlGiacenza(const Modo &modo)
{
    const QString campi = modo.avanzata ? QStringLiteral(",l.id_for,l.cod_alt,a.confezione")
                                        : QStringLiteral(",a.id_art,a.confezione");
    const QString gruppo = modo.avanzata ? QStringLiteral("group by id_for,cod_alt,confezione")
                                         : QStringLiteral("group by id_art,confezione");
    return QStringLiteral("select ") + kQuantita + campi +
           QStringLiteral("\nfrom magazzino m, listfor l,codmag c,articoli a\n"
                          "where m.codicearticolo=:Articolo and l.cod_art=m.codicearticolo and "
                          "l.cod_alt=m.codiceprodotto and c.id_mag=m.id_mag and a.cod_art=l.cod_art and "
                          "m.calcola='S' and c.causale<>'Trasferimento'\n") +
           gruppo;
}

// Ten pieces at 5.00 with discounts of 10 and 5 % give 50, 45, then 42.75; less free goods worth
// 2.75 that is 40, or −40 with a multiplier of −1. A currency that is missing from divise or has a
// rate of 0 counts at rate 1, and the left join keeps its movements.
QString SqlMovimenti(const Modo &modo, bool periodo)
{
    QString where = QStringLiteral("where seriemag>0");
    // Estraimov has already turned a null price into 0, so this test drops lines with no price as
    // well as those priced 0.
    if (modo.media) where += QStringLiteral(" and unitarioie<>0");
    // A movement without a registration has a null datareg and so drops out as soon as a period is
    // set.
    if (periodo) where += QStringLiteral(" and datareg>=:Inizio and datareg<=:Fine");
    if (modo.avanzata) where += QStringLiteral(" and codiceprodotto=:Prodotto");
    // Summed per currency first, so that each currency's rate is read once rather than once a
    // movement; the value is (quantity x price less the discounts, less the free goods' value)
    // x rate x sign, the free goods counting in the quantity only.
    return QStringLiteral(
               "select sum(g.quantita) as quantita,sum(g.valore*coalesce(nullif(d.cambio,0),1)) as valore,"
               "sum(g.numero) as numero,g.des_mag,g.id_mag,g.causale\n"
               "from (select sum((colli*confezione+colliomaggio*confezioneomaggio)*moltiplicatore) as "
               "quantita,"
               "sum((((((((colli*confezione*unitarioie)*(1-sc1/100))*(1-sc2/100))*(1-sc3/100))*(1-sc4/100))-"
               "valoreomaggioie)*moltiplicatore)) as valore,count(seriemag) as numero,des_mag,id_mag,causale,"
               "divisa from ") +
           Estraimov(periodo) + QStringLiteral(" ") + where +
           QStringLiteral(" group by des_mag,id_mag,causale,divisa) g left join divise d on d.div=g.divisa\n"
                          "group by g.des_mag,g.id_mag,g.causale");
}

// The flag adds both the datareg column and the joins that supply it, so it must match the period
// flag of the query around it. The coalesce calls matter to the sums: with a null free-goods
// count, a line of 2 × 6 pieces would become null as a whole and the sum would skip its 12 pieces.
QString Estraimov(bool datareg)
{
    // The rows of the server's estraimov(:Articolo), written out so that the server plans them with
    // the grouping: the selectable procedure hands each movement over one at a time, which made the
    // page several times slower than the grouped SELECT on MAGAZZINO. Only the lines that move
    // stock count (no quotes, orders or invoiced copies of delivery notes). The registration date
    // is joined only for a period; the currency is left for the caller to rate.
    return QStringLiteral(
               "(select coalesce(m.colli,0) as colli,coalesce(m.confezione,0) as confezione,"
               "coalesce(m.colliomaggio,0) as colliomaggio,coalesce(m.confezioneomaggio,0) as "
               "confezioneomaggio,"
               "coalesce(c.moltiplicatore,0) as moltiplicatore,coalesce(m.unitarioie,0) as unitarioie,"
               "coalesce(m.sc1,0) as sc1,coalesce(m.sc2,0) as sc2,coalesce(m.sc3,0) as sc3,coalesce(m.sc4,0) "
               "as sc4,"
               "coalesce(m.valoreomaggioie,0) as "
               "valoreomaggioie,m.divisa,m.seriemag,c.des_mag,c.id_mag,c.causale,"
               "m.codiceprodotto") +
           (datareg ? QStringLiteral(",r.datareg") : QString()) +
           QStringLiteral(" from magazzino m join codmag c on c.id_mag=m.id_mag") +
           (datareg
                ? QStringLiteral(" left join fatture f on f.serieprima=m.serieprima left join registro r on "
                                 "r.protocollo=f.protocollo")
                : QString()) +
           QStringLiteral(" where m.codicearticolo=:Articolo and m.calcola='S') estraimov");
}

// There is no condition on the causale, so transfers take part here, unlike in SqlGiacenza. A
// detail with 12 pieces in and 12 out nets to 0 and the HAVING removes it. The parameters are
// named prodotto and codalt, not Articolo and Prodotto as in the other queries.
QString SqlDettagli(const Modo &modo)
{
    const QString campi = modo.avanzata ? QStringLiteral("select d.cod_alt,d.dettaglio,")
                                        : QStringLiteral("select d.dettaglio,");
    QString where = QStringLiteral("where m.codicearticolo=:prodotto and c.id_mag=m.id_mag and m.calcola='S' "
                                   "and d.seriemag=m.seriemag");
    if (modo.avanzata) where += QStringLiteral(" and d.cod_alt=:codalt");
    const QString gruppo =
        modo.avanzata ? QStringLiteral("group by cod_alt,dettaglio") : QStringLiteral("group by dettaglio");
    return campi + kGiacenzaDettaglio +
           QStringLiteral(" as giacenza\nfrom dettagli d,codmag c,magazzino m\n") + where +
           QStringLiteral("\n") + gruppo + QStringLiteral("\nhaving ") + kGiacenzaDettaglio +
           QStringLiteral("<>0\norder by dettaglio");
}

// The joins are inner ones, so a movement is listed only with its document, currency and
// registration. QUANTITA and OMAGGIO are the bare products without the causale's sign;
// RettificaQuantita compares against the same expressions, so changing them here alone would make
// untouched lines look changed.
QString SqlMovimentiCausale(bool media, bool periodo)
{
    QString where =
        QStringLiteral("where codicearticolo=:Articolo and id_mag=:Causale and m.calcola='S' and "
                       "f.serieprima=m.serieprima and "
                       "d.div=m.divisa and f.serieprima=p.serieprima and r.protocollo=p.protocollo");
    if (media) where += QStringLiteral(" and m.unitarioie<>0");
    if (periodo) where += QStringLiteral(" and r.datareg>=:Inizio and r.datareg<=:Fine");
    return QStringLiteral(
               "select r.datareg,f.datadoc,f.tipodoc,f.numdoc,(m.colli*m.confezione) as quantita,"
               "(m.colliomaggio*m.confezioneomaggio) as omaggio,(m.unitarioie*d.cambio) as prezzo,p.cod_mas,"
               "p.cod_sub,m.sc1,m.sc2,m.sc3,m.sc4,(m.valoreomaggioie*d.cambio) as sconto,p.protocollo,"
               "r.generale,m.serieprima,m.seriemag,f.riferimentofattura,f.scheda,f.tracciabilita,m.magazzino,"
               "f.inoltrato,f.documento\n"
               "from magazzino m,fatture f, divise d,primanota p,registro r\n") +
           where + QStringLiteral("\norder by datadoc desc");
}

// The period conditions use <=, and a bare date would stand for its midnight, losing a
// registration made at 15:30 on the last day.
QVariant FineGiornata(const QDate &fine)
{
    return QDateTime(fine, QTime(23, 59, 59, 999));
}

// A LIFO value of 120 over a quantity of −8 gives a stock cost of 15: fabs removes the sign. With
// a quantity of 0 the last cost is used, which also avoids the division.
Costi CalcolaCosti(double lifo, double qua, double ult, const QDate &gio)
{
    Costi c;
    c.ultimo = RoundHalfEven(std::fabs(ult), 4);
    c.scorta = qua != 0 ? RoundHalfEven(std::fabs(lifo / qua), 4) : c.ultimo;
    c.data = gio;
    return c;
}

// The results are read by position, in the order noted below, so a change to the procedure's
// output order must be followed here. Without a row both costs are 0 and the date is invalid.
Costi LeggiCosti(db::Database &main, int codArt, double giacenza, const QDate &data)
{
    QSqlQuery q = main.Run(QStringLiteral("EXECUTE PROCEDURE ACQUISTI(?, ?, ?)"), {codArt, giacenza, data});
    if (!db::Avanti(q)) return {};
    // LIFO, ULT, GIO, FORN, PEZ, QUA
    return CalcolaCosti(q.value(0).toDouble(), q.value(5).toDouble(), q.value(1).toDouble(),
                        q.value(2).toDate());
}

// A sale of value −150 and quantity −10 averages 15; against a stock cost of 12 and a last cost of
// 10 the markups are 25 and 50 %. For a causale other than Acquisto and Vendita only the average
// is filled and the other columns stay blank.
Prezzi CalcolaPrezzi(const QString &causale, double valore, double quantita, const Costi &costi)
{
    Prezzi p;
    if (quantita != 0) p.media = std::fabs(valore / quantita);
    if (causale == QLatin1String("Acquisto")) {
        p.lifo = costi.scorta;
        p.ultimo = costi.ultimo;
        p.data = costi.data;
    } else if (causale == QLatin1String("Vendita")) {
        // A blank average reads as 0, as the grid's field does.
        const double media = p.media.value_or(0);
        // A cost of 0 gives a markup of 0 instead of a division by zero. With a blank average and
        // a cost of 12 the result is −100.
        p.lifo = costi.scorta != 0 ? (media - costi.scorta) / costi.scorta * 100 : 0;
        p.ultimo = costi.ultimo != 0 ? (media - costi.ultimo) / costi.ultimo * 100 : 0;
    }
    return p;
}

// "1.234,50" becomes "1234,50" and reads as 1234.5. A dot is never taken as a decimal mark, so
// "12.5" reads as 125.
std::optional<double> LeggiQuantita(const QString &testo)
{
    QString pulito = testo.trimmed();
    pulito.remove(QLatin1Char('.'));
    const auto numero = DecimalText::FromItalian(pulito);
    if (!numero) return std::nullopt;
    return numero->ToDouble();
}

QString FormatoQuantita(double quantita)
{
    return FormatFloat(QStringLiteral("#######0.00"), quantita);
}

// A line of 2 × 6 with 1 × 6 free, corrected to 15, becomes 1 × 15 with free goods 0 × 0. The old
// products in the WHERE make the update conditional: if the line no longer shows them, no row is
// touched and the correction is refused.
void RettificaQuantita(db::Database &main, int serieMag, double pezzi, double omaggio, double quantita)
{
    // The stock row the line moves is waited for while another posting holds it; a correction of
    // the same line on another workstation is run again after, and then finds the line changed.
    app::Contesa contesa(RigaContesa(main, serieMag));
    // `contesa` is created outside the loop, so one object judges all the attempts, while the
    // transaction is opened anew in each. An error ends the loop once Ancora returns false, and it
    // then reaches the caller unchanged.
    for (;;) {
        try {
            app::TransazioneInAttesa transazione(main, db::Transaction::Pending::Discard);
            // The same products the list computed, so that an unchanged line compares equal.
            const int righe = main.ExecSQL(
                QStringLiteral(
                    "UPDATE MAGAZZINO SET COLLI = 1, CONFEZIONE = ?, COLLIOMAGGIO = 0, CONFEZIONEOMAGGIO = 0 "
                    "WHERE SERIEMAG = ? AND (COLLI*CONFEZIONE) IS NOT DISTINCT FROM ? AND "
                    "(COLLIOMAGGIO*CONFEZIONEOMAGGIO) IS NOT DISTINCT FROM ?"),
                {quantita, serieMag, pezzi, omaggio});
            // This refusal is a db::Error as well, so it passes through the catch below and Ancora
            // decides on it too.
            if (righe == 0) throw db::Error(RigaCambiata(main, serieMag));
            transazione.Commit();
            return;
        } catch (const db::Error &errore) {
            if (!contesa.Ancora(errore)) throw;
        }
    }
}

// The inner join means an empty result covers both a deleted line and a line whose document is
// gone.
QString DocumentoDellaRiga(db::Database &main, int serieMag)
{
    QSqlQuery q =
        main.Run(QStringLiteral("SELECT f.TIPODOC, f.NUMDOC, f.DATADOC FROM MAGAZZINO m JOIN FATTURE f "
                                "ON f.SERIEPRIMA = m.SERIEPRIMA WHERE m.SERIEMAG = ?"),
                 {serieMag});
    if (!db::Avanti(q)) return QString();
    return QStringLiteral("%1 nr. %2 del %3")
        .arg(q.value(0).toString().trimmed(), q.value(1).toString(),
             FormatDate(q.value(2).toDateTime().date()));
}

// The line is looked up again at the moment of refusal: if it is still found, its quantities were
// changed; if not, it is reported as missing.
QString RigaCambiata(db::Database &main, int serieMag)
{
    const QString documento = DocumentoDellaRiga(main, serieMag);
    if (documento.isEmpty()) return QStringLiteral("Record segnalazione interna non trovato!");
    return documento + QStringLiteral(": ") + db::ChangedByOther;
}

// RettificaQuantita asks for this text before its first attempt, so the name is ready before any
// wait begins.
QString RigaContesa(db::Database &main, int serieMag)
{
    const QString documento = DocumentoDellaRiga(main, serieMag);
    return documento.isEmpty() ? QStringLiteral("la riga") : QStringLiteral("la riga di ") + documento;
}

} // namespace warehouse::giacenze
