/*
 * Values the stock article by article and leaves the result as rows of the local Carrello table,
 * from which the report is printed. CalcolaValore drives a full run: for each article it reads the
 * quantity, looks for a unit cost, applies the percentage, rounds, and inserts a row that also
 * adds to the running total. The cost comes from a chain in which 0 means "not found": purchases
 * first, then the standard supplier row, then a discounted sale price. UltimoCalcolo skips all
 * that and totals the rows a former run left, so it depends on Carrello still being filled. Small
 * reads share cached statements, which are finished as soon as their values are copied.
 */
#include "warehouse/ValoreMagazzino.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace warehouse {

namespace {

// Four decimals is the working precision of costs and totals here; quantities do not pass through
// it.
double Quattro(double valore)
{
    return RoundHalfEven(valore, 4);
}

// Rounds through the edit mask as the window would show the value and read it back.
double PerMaschera(const QString &maschera, double valore)
{
    // Without a mask the value stays as it is, and text that cannot be read back also leaves it
    // unrounded. With a mask showing two decimals, 1.234 becomes 1.23.
    if (maschera.isEmpty()) return valore;
    return ParseFloat(FormatFloat(maschera, valore)).value_or(valore);
}

// Runs a cached read and returns its first row's first column, or `vuoto` without rows.
QVariant Primo(db::Database &database, const QString &sql, const QVariantList &valori,
               const QVariant &vuoto = 0)
{
    QSqlQuery &q = database.CachedRead(sql);
    db::Exec(q, valori);
    const QVariant valore = db::Avanti(q) ? q.value(0) : vuoto;
    q.finish();
    return valore;
}

// Midnight at the start of the day, because the historical stock procedures are given a timestamp
// and not a plain date.
QDateTime Inizio(const QDate &data)
{
    return QDateTime(data, QTime(0, 0));
}

// Mode and depot together pick one of four stored procedures, with depot 0 meaning the stock of
// all depots. The calculation date counts only in the historical mode, and a procedure that
// returns no row gives a quantity of 0.
double Quantita(TDati &dati, const ArticoloValore &a, const ParametriValore &p)
{
    db::Database &main = *dati.Database2;
    if (p.modo == ModoQuantita::Corrente) {
        if (p.deposito != 0)
            return Primo(main, QStringLiteral("execute procedure GIADEP(?, ?)"), {a.codArt, p.deposito})
                .toDouble();
        return Primo(*dati.Database1, QStringLiteral("execute procedure GIACENZA(?)"), {a.codArt}).toDouble();
    }
    if (p.deposito != 0)
        return Primo(main, QStringLiteral("execute procedure GIADEPSTO(?, ?, ?)"),
                     {a.codArt, p.deposito, Inizio(p.data)})
            .toDouble();
    return Primo(main, QStringLiteral("execute procedure GIACENZASTORICA(?, ?)"), {a.codArt, Inizio(p.data)})
        .toDouble();
}

// Unit cost from the purchases up to the parameters' date. For LIFO the procedure gets the real
// quantity and returns a value to be divided; for the last purchase the quantity is irrelevant to
// the result read, so 1 is passed. A result of 0 sends CalcolaValore on to the supplier list.
double CostoAcquisti(db::Database &main, int codArt, double quantita, const ParametriValore &p)
{
    QSqlQuery &q = main.CachedRead(QStringLiteral("execute procedure ACQUISTI(?, ?, ?)"));
    const bool lifo = p.metodo == MetodoCosto::Lifo;
    db::Exec(q, {codArt, lifo ? quantita : 1.0, p.data});
    double costo = 0;
    if (db::Avanti(q)) {
        if (lifo) {
            const double qua = q.value(QStringLiteral("QUA")).toDouble();
            // LIFO is a value for QUA units, so the quotient is the cost of one: 250 over 100
            // gives 2.5. The test avoids a division by zero and leaves the cost at 0.
            if (qua != 0) costo = std::abs(q.value(QStringLiteral("LIFO")).toDouble() / qua);
        } else {
            costo = std::abs(q.value(QStringLiteral("ULT")).toDouble());
        }
    }
    q.finish();
    return Quattro(costo);
}

// The article's first supplier code row: its code goes in the row's Id_Art.
QString PrimoCodice(db::Database &main, int codArt)
{
    return Primo(main,
                 QStringLiteral("select first 1 id_for from listfor where cod_art = ? order by cod_alt"),
                 {codArt}, QString())
        .toString();
}

// Prices that are NULL are skipped in the query, and 0 comes back when none is left. The price is
// looked up at `oggi`, even when the stock is valued at a past date.
double PrezzoVendita(db::Database &main, int codArt, const ParametriValore &p)
{
    return Primo(main,
                 QStringLiteral("select first 1 pre from trovaprezzo(?, ?, ?, ?) where pre is not null"),
                 {codArt, p.listino1, p.listino2, p.oggi})
        .toDouble();
}

// No validity date means no expiry. The last day is included whatever its time: a row valid to 31
// March still holds for a calculation on 31 March.
bool Valida(const QVariant &validita, const QDate &data)
{
    return validita.isNull() || validita.toDateTime().date() >= data;
}

} // namespace

// Closing before opening makes the query run again with its present text and parameters. The rows
// are copied out, so the long job that follows needs no open cursor on the selection.
QList<ArticoloValore> ArticoliValore(db::Query &query)
{
    QList<ArticoloValore> articoli;
    query.Close();
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        ArticoloValore a;
        a.codArt = query.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        a.idArt = query.FieldByName(QStringLiteral("ID_ART")).AsString();
        a.descriz = query.FieldByName(QStringLiteral("DESCRIZ")).AsString();
        a.codRep = query.FieldByName(QStringLiteral("COD_REP")).AsInteger();
        a.confezione = query.FieldByName(QStringLiteral("CONFEZIONE")).AsFloat();
        articoli << a;
    }
    query.Close();
    return articoli;
}

// The price is first converted to the company's currency, then up to four discounts are taken off
// in turn. The discounts are the row's own unless a valid row of the supplier's table replaces
// them.
double CostoListino(TDati &dati, int codArt, int codRep, const QDate &data, bool sconti)
{
    db::Database &main = *dati.Database2;
    QSqlQuery &riga = main.CachedRead(
        QStringLiteral("select first 1 prezzoie, divisa, sconto1, sconto2, cod_for from listfor "
                       "where cod_art = ? and tipocodice = '<Standard>' order by cod_alt"));
    db::Exec(riga, {codArt});
    if (!db::Avanti(riga)) {
        riga.finish();
        return 0;
    }
    const double prezzo = riga.value(0).toDouble();
    const QString divisaRiga = riga.value(1).toString().trimmed();
    // The supplier row has just two discounts; the other two places stay 0 and change nothing in
    // the final loop.
    double d[4] = {riga.value(2).toDouble(), riga.value(3).toDouble(), 0, 0};
    const int fornitore = riga.value(4).toInt();
    riga.finish();
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    // A row without a currency is in the company's own.
    const double v = Quattro(divisaRiga.isEmpty() ? prezzo : dati.Cambia(divisaRiga, divisa, prezzo));

    if (sconti) {
        struct Eccezione {
            int codRep;
            QVariant validita;
            double sc[4];
        };
        QList<Eccezione> righe;
        // In key order, so that the supplier's general row (department 0) comes first.
        QSqlQuery &q = main.CachedRead(
            QStringLiteral("select cod_rep, validita, sc1, sc2, sc3, sc4 from eccezioni "
                           "where soggetto = ? and cod_cli = ? and cod_rif = ? order by cod_rep"));
        db::Exec(q, {QStringLiteral("Fornitori"), fornitore, fornitore});
        while (db::Avanti(q))
            righe << Eccezione{
                q.value(0).toInt(),
                q.value(1),
                {q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()}};
        q.finish();
        const Eccezione *scelta = nullptr;
        // A row for the article's own department wins, and if several are valid the last one read
        // is kept. `scelta` points into `righe`, so the list must not change until the discounts
        // are copied.
        for (const Eccezione &e : righe)
            if (e.codRep == codRep && Valida(e.validita, data)) scelta = &e;
        // The general row is tried only when the department has no valid row of its own.
        if (!scelta && !righe.isEmpty() && righe.first().codRep == 0 && Valida(righe.first().validita, data))
            scelta = &righe.first();
        // All four discounts are replaced together, zeros included: 10 and 5 on the supplier row
        // against 20, 0, 0, 0 in the table leaves just 20. With no row chosen, the supplier row's
        // discounts stand.
        if (scelta)
            for (int i = 0; i < 4; ++i)
                d[i] = scelta->sc[i];
    }
    // Discounts apply one after the other and are not summed: 100 less 10 and then 5 goes to 90
    // and to 85.5, not to 85.
    double costo = v;
    for (double sconto : d)
        costo = costo * (100 - sconto) / 100;
    return Quattro(costo);
}

double CalcolaValore(TDati &dati, const QList<ArticoloValore> &articoli, const ParametriValore &p,
                     const AvanzamentoValore &avanzamento)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    // The emptying of Carrello and the new rows belong to one transaction, committed at the end or
    // when an error stops the job.
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("delete from Carrello"));
    QSqlQuery inserisci = local.Prepare(QStringLiteral(
        "insert into Carrello (CodiceArticolo, Id_Art, Descriz, Confezione, Quantita, UnitarioIE, "
        "UnitarioIC, TipoDoc) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    const bool interno = p.tipoCodice == QLatin1String("Interno");
    double totale = 0;
    int posizione = 0;
    try {
        for (const ArticoloValore &a : articoli) {
            ++posizione;
            double q = Quantita(dati, a, p);
            // Only a stock of exactly 0 is skipped; a negative one goes on. The progress call
            // comes first so that the position still advances over skipped articles.
            if (q == 0 && p.soloGiacenza) {
                if (avanzamento) avanzamento(posizione, a.idArt, totale);
                continue;
            }
            double c = p.metodo == MetodoCosto::Listino ? 0 : CostoAcquisti(main, a.codArt, q, p);
            QString codice;
            if (!interno)
                codice = Primo(main, QStringLiteral("execute procedure CODICEBARRE(?, ?)"),
                               {a.codArt, p.tipoCodice}, QString())
                             .toString();
            // Reached with 0 both when the list method was chosen and when the purchases gave no
            // cost.
            if (c == 0) c = CostoListino(dati, a.codArt, a.codRep, p.data, p.scontiFornitori);
            // The percentage goes either on the cost or on the quantity. With +10, a cost of 2
            // becomes 2.2, while a quantity of 15 becomes 16.5 and, rounded, 16.
            if (p.rettifica != 0) {
                if (p.suValore)
                    c = Quattro(c * (100 + p.rettifica) / 100);
                else
                    q = q * (100 + p.rettifica) / 100;
                // Whole units round halves to even (the default rounding mode).
                if (p.arrotonda) q = std::nearbyint(q);
            }
            c = PerMaschera(p.formatoEdit, c);
            q = PerMaschera(p.formatoEdit, q);
            // Tested after the mask, so a cost that the mask rounds down to 0 also takes the sale
            // price. A discount of 0 turns this fallback off, and the price found gets neither the
            // percentage nor the mask.
            if (c == 0 && p.scontoVendita != 0)
                c = Quattro(PrezzoVendita(main, a.codArt, p) * (100 - p.scontoVendita) / 100);
            // The total grows only with the rows written, so it agrees with what Carrello holds.
            if ((q > 0 && c > 0) || p.importiNulli) {
                // The values follow the column order of the insert. TipoDoc carries the code to
                // print, which falls back to the article's own code when no other kind was asked
                // for or found.
                db::Exec(inserisci,
                         {a.codArt, PrimoCodice(main, a.codArt), a.descriz, a.confezione, q, c,
                          Quattro(dati.Cambia(p.divisa, p.divisa2, c)), codice.isEmpty() ? a.idArt : codice});
                totale = Quattro(totale + q * c);
            }
            if (avanzamento) avanzamento(posizione, a.idArt, totale);
        }
    } catch (...) {
        // The rows written so far stay for the user to see.
        inserisci.finish();
        transazione.Commit();
        throw;
    }
    inserisci.finish();
    transazione.Commit();
    return totale;
}

int RigheCarrello(db::Database &local)
{
    return local.SelectValue(QStringLiteral("select count(*) from Carrello")).toInt();
}

double UltimoCalcolo(db::Database &local, const ParametriValore &p, bool memorizza,
                     const AvanzamentoValore &avanzamento)
{
    struct Riga {
        qint64 riga;
        QString idArt;
        double q, c;
    };
    QList<Riga> righe;
    {
        // All rows are read into memory and the select is gone at the end of this block, before
        // the same table is updated and deleted from.
        QSqlQuery q = local.Run(
            QStringLiteral("select Riga, TipoDoc, Quantita, UnitarioIE from Carrello order by Riga"));
        while (db::Avanti(q))
            righe << Riga{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble(),
                          q.value(3).toDouble()};
    }
    db::Transaction transazione(local);
    QSqlQuery aggiorna = local.Prepare(QStringLiteral("update Carrello set Quantita = ? where Riga = ?"));
    QSqlQuery elimina = local.Prepare(QStringLiteral("delete from Carrello where Riga = ?"));
    double totale = 0;
    int posizione = 0;
    for (Riga &r : righe) {
        // The percentage works on the stored quantity, so runs that write back build on each
        // other: 100 with +10 is saved as 110, and the next run gives 121. A percentage meant for
        // the cost changes nothing here.
        if (p.rettifica != 0 && !p.suValore) {
            r.q = r.q * (100 + p.rettifica) / 100;
            if (p.arrotonda) r.q = std::nearbyint(r.q);
        }
        totale = Quattro(totale + r.q * r.c);
        if (memorizza) {
            if (r.q > 0)
                db::Exec(aggiorna, {r.q, r.riga});
            else
                db::Exec(elimina, {r.riga});
        }
        if (avanzamento) avanzamento(++posizione, r.idArt, totale);
    }
    aggiorna.finish();
    elimina.finish();
    transazione.Commit();
    return totale;
}

} // namespace warehouse
