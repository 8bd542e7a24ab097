/*
 * Computes the profitability of one article for a year and the year before, and stores it in the
 * local ReddArt table. A Lettore runs the queries on the main database and totals purchases, sales
 * and stock; CalcolaRedditivita() builds from them a quantity account and a value account for each
 * year and derives the indices. Sales are negative throughout, in quantity and in value, so an
 * account adds up by plain sums and the index formulas change the sign. The opening stock of the
 * chosen year is also the closing stock of the previous one, which is why that year is worked out
 * first.
 */
#include "warehouse/Redditivita.h"

#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace warehouse {

namespace {

// Figures run with four decimals, each addend rounded.
double R4(double valore)
{
    return RoundHalfEven(valore, 4);
}
// Returns 0 for a zero divisor, so an average over no quantity is 0; Variazione() then shows such
// a figure as "n/d".
double Quoziente(double a, double b)
{
    return b != 0 ? R4(a / b) : 0;
}

// The year's totals of one kind of movement. Free goods count in the quantity, so they lower the
// average price; the list by causale is filled for sales only.
struct Movimenti {
    double quantita = 0, valore = 0; // values without free goods
    QList<VenditeCausale> causali;
};

// Reads the movements and stock of one article. VAT codes and causale descriptions are looked up
// once and cached, so an instance should serve a single computation; the database must outlive it,
// as only a reference is kept.
class Lettore {
public:
    Lettore(db::Database &main, int codArt) : m_main(main), m_codArt(codArt) {}

    // Tells whether a VAT code marks free goods. A null code converts to 0 and is looked up as
    // code 0.
    bool Omaggio(const QVariant &iva)
    {
        const int codice = iva.toInt();
        if (!m_omaggi.contains(codice))
            m_omaggi.insert(
                codice,
                m_main.SelectValue(QStringLiteral("SELECT OMAGGIO FROM IVA WHERE COD_IVA = ?"), {codice})
                        .toString()
                        .trimmed() == QLatin1String("S"));
        return m_omaggi.value(codice);
    }

    // Grouping by VAT code allows free goods to be recognised group by group. With 10 pieces
    // bought for 50 and 2 free, the quantity is 12 and the value 50, so the average cost becomes
    // 4.1667.
    Movimenti Acquisti(int anno)
    {
        Movimenti m;
        QSqlQuery q =
            m_main.Run(QStringLiteral("select iva,sum(qnt) as quantita,sum(val) as valore from movacq(?) "
                                      "where ann=? and (rif=0 or rif is null) group by iva"),
                       {m_codArt, anno});
        while (db::Avanti(q)) {
            m.quantita = R4(m.quantita + R4(q.value(1).toDouble()));
            if (!Omaggio(q.value(0))) m.valore = R4(m.valore + R4(q.value(2).toDouble()));
        }
        return m;
    }

    // Differs from purchases in also accepting rows with sch='S' whatever their rif, and in
    // splitting the figures by causale.
    Movimenti Vendite(int anno)
    {
        Movimenti m;
        QSqlQuery q =
            m_main.Run(QStringLiteral("select cau,iva,sum(qnt) as quantita,sum(val) as valore from movven(?) "
                                      "where ann=? and (rif=0 or rif is null or sch='S') group by cau,iva"),
                       {m_codArt, anno});
        while (db::Avanti(q)) {
            const double quantita = R4(q.value(2).toDouble());
            const double valore = R4(q.value(3).toDouble());
            m.quantita = R4(m.quantita + quantita);
            if (!Omaggio(q.value(1))) m.valore = R4(m.valore + valore);
            const QString causale = Causale(q.value(0).toString());
            // Matches on the description, not the code, so causali with the same text, or equal in
            // the first 25 characters, share one row. Unlike the year's total, the value of the
            // row includes free goods.
            auto it = std::find_if(m.causali.begin(), m.causali.end(),
                                   [&](const VenditeCausale &v) { return v.causale == causale; });
            if (it == m.causali.end()) it = m.causali.insert(m.causali.end(), VenditeCausale{causale});
            it->quantita = R4(it->quantita + quantita);
            it->valore = R4(it->valore + valore);
        }
        return m;
    }

    // Uses the same filter as Vendite(), so the date belongs to a sale counted there. A year
    // without sales gives an invalid date, which the caller must test.
    QDate PrimaVendita(int anno)
    {
        return m_main
            .SelectValue(QStringLiteral("select min(dat) as inizio from movven(?) "
                                        "where ann=? and (rif=0 or rif is null or sch='S')"),
                         {m_codArt, anno})
            .toDate();
    }

    // The stock over all deposits at the end of the day.
    double Giacenza(const QDate &limite)
    {
        QSqlQuery q = m_main.Run(QStringLiteral("EXECUTE PROCEDURE GIACENZASTORICA(?, ?)"),
                                 {m_codArt, QDateTime(limite, QTime(0, 0))});
        return db::Avanti(q) ? R4(q.value(0).toDouble()) : 0;
    }

    // The unit value of a quantity at the cost of the last purchases up to the date.
    double Lifo(double quantita, const QDate &fine)
    {
        QSqlQuery q =
            m_main.Run(QStringLiteral("EXECUTE PROCEDURE ACQUISTI(?, ?, ?)"), {m_codArt, quantita, fine});
        if (!db::Avanti(q)) return 0;
        // The divisor is the quantity the procedure returned, not the one requested. A cost of 120
        // over 40 pieces gives 3. The result is never negative: a negative stock gets its sign
        // back when the caller multiplies.
        const double qua = q.value(5).toDouble();
        return qua != 0 ? R4(std::fabs(q.value(0).toDouble() / qua))
                        : 0; // outputs LIFO, ULT, GIO, FORN, PEZ, QUA
    }

private:
    QString Causale(const QString &idMag)
    {
        if (!m_causali.contains(idMag))
            m_causali.insert(
                idMag,
                m_main.SelectValue(QStringLiteral("SELECT DES_MAG FROM CODMAG WHERE ID_MAG = ?"), {idMag})
                    .toString()
                    .trimmed()
                    .left(25));
        return m_causali.value(idMag);
    }

    db::Database &m_main;
    int m_codArt;
    QHash<int, bool> m_omaggi;
    QHash<QString, QString> m_causali;
};

// Indices from the values' account over `giorni` days of the period.
void Indici(AnnoRedditivita &a, double giorni, bool precedente)
{
    const ContoMagazzino &v = a.valori;
    const double costo = R4(v.rimIniz + v.acquisti - v.rimFinal);
    a.indici.lordo = costo != 0 ? R4((-v.vendite - costo) / costo * 100) : 0;
    const double rettificato = R4(costo + v.altro);
    a.indici.netto = rettificato != 0 ? R4((-v.vendite - rettificato) / rettificato * 100) : 0;
    // The previous year can have 0 days, when it had no sales, so days are tested there; the
    // chosen year is tested for sales instead. When the test fails the index is left as it was.
    const bool rotazione = precedente ? v.rimFinal != 0 && giorni != 0 : v.rimFinal != 0 && v.vendite != 0;
    // Scales to a full year. In the example above, over 365 days, rotation is 500/150 = 3.3333 and
    // the stock lasts 150/(600/365) = 91.25 days.
    if (rotazione) a.indici.rotazione = R4(v.acquisti / v.rimFinal * 365 / giorni);
    if (rotazione && v.vendite != 0 && giorni != 0) a.indici.giorni = R4(v.rimFinal / (-v.vendite / giorni));
}

} // namespace

Redditivita CalcolaRedditivita(db::Database &main, int codArt, int anno, const QDate &oggi)
{
    Lettore lettore(main, codArt);
    Redditivita r;
    AnnoRedditivita &y = r.anno;
    AnnoRedditivita &p = r.precedente;
    y.anno = anno;
    p.anno = anno - 1;
    const QDate inizio(anno, 1, 1);
    const QDate fineAnno(anno, 12, 31);
    // A year still running ends today for costing and for counting days. If today is 1 March of a
    // common year, the period is 59+1 = 60 days.
    const QDate fine = std::min(fineAnno, oggi);
    // The stock at the start of a day is the stock at the end of the day before, so that a
    // movement dated 1 January counts in the year it opens and not also in the opening stock.
    const QDate apertura = inizio.addDays(-1);
    const QDate aperturaPrecedente = QDate(anno - 1, 1, 1).addDays(-1);

    // Year Y.
    const Movimenti acquisti = lettore.Acquisti(anno);
    const Movimenti vendite = lettore.Vendite(anno);
    y.causali = vendite.causali;
    y.indici.costoMedio = Quoziente(acquisti.valore, acquisti.quantita);
    y.indici.prezzoMedio = Quoziente(vendite.valore, vendite.quantita);
    y.venduto = vendite.quantita;

    const double oq = lettore.Giacenza(apertura);
    const double cq = lettore.Giacenza(fineAnno);
    // Adjustments are whatever is needed to balance the quantities: opening 10, purchases 50,
    // sales -45 and closing 12 leave 12-10-50+45 = -3.
    const double aq = R4(cq - oq - acquisti.quantita - vendite.quantita);
    y.quantita = {oq, acquisti.quantita, vendite.quantita, aq, cq};

    double ov = 0;
    // Opening stock enters the average cost too, replacing the figure from purchases alone.
    // Purchases of 50 for 200 and an opening 10 worth 30 give 230/60 = 3.8333.
    if (oq != 0) {
        ov = R4(oq * lettore.Lifo(oq, apertura));
        y.indici.costoMedio = Quoziente(acquisti.valore + ov, oq + acquisti.quantita);
    }
    y.valori.rimIniz = ov;
    // Closing stock and adjustments share one unit cost. With no closing stock there is no such
    // cost, and neither is valued.
    if (cq != 0) {
        const double w = lettore.Lifo(cq, fine);
        y.valori.rimFinal = R4(cq * w);
        y.valori.altro = R4(aq * w);
    }
    y.valori.acquisti = acquisti.valore;
    y.valori.vendite = vendite.valore;
    Indici(y, double(inizio.daysTo(fine) + 1), false);

    // Year P.
    const Movimenti acquistiP = lettore.Acquisti(p.anno);
    p.indici.costoMedio = Quoziente(acquistiP.valore, acquistiP.quantita);
    const QDate primaVendita = lettore.PrimaVendita(p.anno);
    // Counts from the first sale to 1 January of the chosen year, not from the start of the
    // previous year: a first sale on 1 December gives 31 days.
    const double giorniP = primaVendita.isValid() ? double(primaVendita.daysTo(inizio)) : 0;
    const Movimenti venditeP = lettore.Vendite(p.anno);
    p.causali = venditeP.causali;
    p.indici.prezzoMedio = Quoziente(venditeP.valore, venditeP.quantita);
    p.venduto = venditeP.quantita;

    const double oqP = lettore.Giacenza(aperturaPrecedente);
    const double aqP = R4(oq - oqP - acquistiP.quantita - venditeP.quantita);
    p.quantita = {oqP, acquistiP.quantita, venditeP.quantita, aqP, oq};
    if (oqP != 0) {
        p.valori.rimIniz = R4(oqP * lettore.Lifo(oqP, aperturaPrecedente));
        p.indici.costoMedio = Quoziente(acquistiP.valore + p.valori.rimIniz, oqP + acquistiP.quantita);
    }
    // ov / oq is the unit cost of the stock between the two years, so the test on oq also prevents
    // a division by zero. An adjustment of -2 with 10 pieces worth 30 is valued -6.
    if (oq != 0) p.valori.altro = R4(aqP * ov / oq);
    p.valori.rimFinal = ov;
    p.valori.acquisti = acquistiP.valore;
    p.valori.vendite = venditeP.valore;
    Indici(p, giorniP, true);
    return r;
}

// Replaces the whole table, so it holds one article at a time. Deletion and inserts are in one
// transaction, committed after the last row.
void ScriviReddArt(db::Database &local, const Redditivita &redditivita)
{
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM ReddArt"));
    const QString conto = QStringLiteral("INSERT INTO ReddArt (Anno, Tipo, Causale, RimIniz, Acquisti, "
                                         "Vendite, Altro, RimFinal) VALUES (?,?,'',?,?,?,?,?)");
    for (const AnnoRedditivita *a : {&redditivita.precedente, &redditivita.anno}) {
        // Writes two account rows for each year, "Q" for quantities and "V" for values, the
        // letters the dialog's queries sort and filter by.
        for (const auto &[tipo, c] :
             {std::pair{QStringLiteral("Q"), a->quantita}, std::pair{QStringLiteral("V"), a->valori}})
            local.ExecSQL(conto, {a->anno, tipo, c.rimIniz, c.acquisti, c.vendite, c.altro, c.rimFinal});
        // Sales by causale reuse the account columns: RimIniz takes the quantity and Vendite the
        // value. The dialog reads them back under the same convention.
        for (const VenditeCausale &v : a->causali)
            local.ExecSQL(
                QStringLiteral(
                    "INSERT INTO ReddArt (Anno, Tipo, Causale, RimIniz, Vendite) VALUES (?,'R',?,?,?)"),
                {a->anno, v.causale, v.quantita, v.valore});
    }
    transazione.Commit();
}

// Percentage change from the previous year: 12 against 10 gives 20.00. A zero on either side gives
// "n/d", since no meaningful ratio exists. With assoluto the sign follows the direction of the
// change even when the previous figure is negative.
QString Variazione(double anno, double precedente, bool assoluto)
{
    if (anno == 0 || precedente == 0) return QStringLiteral("n/d");
    const double base = assoluto ? std::fabs(precedente) : precedente;
    return FormatFloat(QStringLiteral("#####0.00"), (anno - precedente) / base * 100);
}

// Share of the year's quantity sold: -30 out of -120 is 25, the two signs cancelling. A year with
// no quantity gives 0.
double Incidenza(double quantita, double venduto)
{
    return venduto != 0 ? R4(quantita / venduto * 100) : 0;
}

// Markup of the average selling price over the average cost. A quantity of -4 for a value of -20
// gives a price of 5, which against a cost of 4 is 25. Without a cost the result is 0; with a cost
// but no quantity the price is 0 and the result -100.
double Mol(double quantita, double valore, double costoMedio)
{
    if (costoMedio == 0) return 0;
    const double prezzo = quantita != 0 ? R4(valore / quantita) : 0;
    return R4((prezzo - costoMedio) / costoMedio * 100);
}

} // namespace warehouse
