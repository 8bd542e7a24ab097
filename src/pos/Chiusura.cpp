/*
 * Works out the end-of-day closing and books it, with no user interface. The caller reads the last
 * closing and the day's takings, checks the date and the amounts that stay in the till, computes
 * the withdrawal with Versa and passes everything to RegistraChiusura. The UltimaChiusura read at
 * the start must be the one handed over at the end, because the booking compares it with the table
 * to detect a closing made in between. The checks return a message, empty when all is well, while
 * the booking reports failure by throwing.
 */
#include "pos/Chiusura.h"

#include "app/Contesa.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace pos {

namespace {

// A NULL converts to 0.0, so the sums of a day without documents and columns never filled become a
// zero amount.
Money Importo(const QVariant &valore)
{
    return Money::FromDouble(valore.toDouble());
}

} // namespace

Money Incassi::Giornata() const
{
    return contanti + assegni + bancomat + carteCredito + finanziamenti + utilizzoCrediti + utilizzoBuoni +
           sospeso;
}

Incassi IncassiGiornata(db::Database &main, const QDate &giorno)
{
    // The interval is half open, from midnight of the day up to but excluding the next midnight,
    // so documents carrying a time of day are counted. The day is bound twice, once for each
    // placeholder.
    QSqlQuery q = main.Run(
        QStringLiteral("select sum(contanti) as contanti,sum(assegni) as assegni,sum(bancomat) as bancomat,"
                       "sum(cartecredito) as cartecredito,sum(finanziamenti) as finanziamenti,"
                       "sum(utilizzocrediti) as utilizzocrediti,sum(utilizzobuoni) as utilizzobuoni,"
                       "sum(sospeso) as sospeso,count(*) as scontrini from fatture "
                       "where datadoc>=? and datadoc<dateadd(1 day to cast(? as date)) and "
                       "(contanti+assegni+bancomat+cartecredito+finanziamenti+utilizzobuoni+utilizzocrediti+"
                       "sospeso)<>0"),
        {giorno, giorno});
    Incassi incassi;
    // An aggregate without "group by" returns one row even when no document matches: the sums are
    // then NULL, read as zero, and the count is 0. Values are read by position, so this list and
    // the select list must keep the same order.
    if (db::Avanti(q)) {
        incassi.contanti = Importo(q.value(0));
        incassi.assegni = Importo(q.value(1));
        incassi.bancomat = Importo(q.value(2));
        incassi.carteCredito = Importo(q.value(3));
        incassi.finanziamenti = Importo(q.value(4));
        incassi.utilizzoCrediti = Importo(q.value(5));
        incassi.utilizzoBuoni = Importo(q.value(6));
        incassi.sospeso = Importo(q.value(7));
        incassi.scontrini = q.value(8).toInt();
    }
    return incassi;
}

UltimaChiusura LeggiUltimaChiusura(db::Database &main)
{
    QSqlQuery q = main.Run(QStringLiteral("select datachiusura,contanti,assegni from puntatori"));
    // The date stays invalid when there is no row or DATACHIUSURA is NULL; ControllaData and
    // RegistraUnaChiusura both take that as no closing so far.
    UltimaChiusura ultima;
    if (db::Avanti(q)) {
        ultima.data = q.value(0).toDate();
        ultima.contanti = Importo(q.value(1));
        ultima.assegni = Importo(q.value(2));
    }
    return ultima;
}

std::optional<Chiusura> ChiusuraDel(db::Database &main, const QDate &giorno)
{
    // DATA is matched for equality with midnight of the day, the same form in which
    // RegistraUnaChiusura inserts it. The two must stay alike, or a closed day would look open.
    QSqlQuery q = main.Run(QStringLiteral("select prec_contanti,prec_assegni,resta_contanti,resta_assegni,"
                                          "prelevamento from chiusure where data=?"),
                           {QDateTime(giorno, QTime(0, 0))});
    if (!db::Avanti(q)) return std::nullopt;
    return Chiusura{giorno,
                    Importo(q.value(0)),
                    Importo(q.value(1)),
                    Importo(q.value(2)),
                    Importo(q.value(3)),
                    Importo(q.value(4))};
}

QString ControllaData(const QDate &giorno, const QDate &ultima, const QDate &oggi)
{
    // With the last closing on the 10th and today the 12th, the 10th is refused while the 11th and
    // 12th pass. An invalid `ultima` sets no lower limit.
    if (ultima.isValid() && giorno <= ultima)
        return QStringLiteral("Data chiusura minore o uguale precedente!");
    if (giorno > oggi) return QStringLiteral("Data chiusura maggiore di quella odierna!");
    return {};
}

Money Versa(const Incassi &incassi, Money precContanti, Money precAssegni, Money restaContanti,
            Money restaAssegni)
{
    // Example: cash 500, cheques 100, bancomat 200 and vouchers 20 make a day of 820. With 50 left
    // before and 60 staying now, the withdrawal is 820 + 50 - 60 - 20 = 790. Card takings are part
    // of it.
    return incassi.Giornata() + precContanti + precAssegni - (restaContanti + restaAssegni) -
           incassi.utilizzoBuoni - incassi.utilizzoCrediti - incassi.sospeso;
}

QString ControllaResta(bool contanti, Money resta, Money precedente, Money giornata)
{
    const QString cosa = contanti ? QStringLiteral("contanti") : QStringLiteral("assegni");
    // `giornata` is the day's amount of this one kind, not the total. With 50 left before and 500
    // taken, 550 may stay and 550.01 may not; 0 is accepted.
    if (resta > precedente + giornata)
        return QStringLiteral("Importo resta %1 maggiore del previsto!").arg(cosa);
    if (resta < Money()) return QStringLiteral("Importo resta %1 non corretto!").arg(cosa);
    return {};
}

namespace {

void RegistraUnaChiusura(db::Database &main, const Chiusura &chiusura, const UltimaChiusura &letta)
{
    // The update acts as a compare-and-swap on PUNTATORI. "is not distinct from" lets a NULL date
    // match a NULL one, as for the first closing, where "=" would match nothing. The amounts are
    // bound as doubles, so they are compared within a tolerance and not for equality.
    db::OwnTransaction transazione(main);
    // The chain moves on only from the closing this one was worked out on.
    const int righe = main.ExecSQL(
        QStringLiteral("update puntatori set datachiusura=?,contanti=?,assegni=? "
                       "where datachiusura is not distinct from ? and abs(coalesce(contanti,0)-?)<0.00005 "
                       "and abs(coalesce(assegni,0)-?)<0.00005"),
        {chiusura.data, chiusura.restaContanti.ToDouble(), chiusura.restaAssegni.ToDouble(),
         letta.data.isValid() ? QVariant(letta.data) : QVariant(QMetaType(QMetaType::QDate)),
         letta.contanti.ToDouble(), letta.assegni.ToDouble()});
    // No row changed means the date or one of the amounts is no longer what `letta` says. The
    // throw comes before the insert and the Commit; the date read here serves the message only.
    if (righe != 1) {
        const QDate ora = main.SelectValue(QStringLiteral("select datachiusura from puntatori")).toDate();
        throw db::ItemTaken(
            QStringLiteral("La giornata è già stata chiusa da un'altra postazione: l'ultima chiusura è ora "
                           "quella del %1. La chiusura del %2 non è stata registrata.")
                .arg(ora.toString(QStringLiteral("dd/MM/yyyy")),
                     chiusura.data.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    main.ExecSQL(QStringLiteral("insert into chiusure (data,prec_contanti,prec_assegni,resta_contanti,"
                                "resta_assegni,prelevamento) values (?, ?, ?, ?, ?, ?)"),
                 {QDateTime(chiusura.data, QTime(0, 0)), chiusura.precContanti.ToDouble(),
                  chiusura.precAssegni.ToDouble(), chiusura.restaContanti.ToDouble(),
                  chiusura.restaAssegni.ToDouble(), chiusura.prelevamento.ToDouble()});
    transazione.Commit();
}

} // namespace

void RegistraChiusura(db::Database &main, const Chiusura &chiusura, const UltimaChiusura &letta)
{
    // A closing another workstation is committing is waited for, and then found.
    app::Contesa contesa(QStringLiteral("la chiusura della giornata"));
    // Each turn runs a whole new transaction. ItemTaken is caught first and passed on, because
    // another attempt would compare the same outdated `letta` and fail again. For other database
    // errors `contesa` decides whether to go on; when it declines, the error reaches the caller.
    for (;;) {
        try {
            RegistraUnaChiusura(main, chiusura, letta);
            return;
        } catch (const db::ItemTaken &) {
            throw;
        } catch (const db::Error &errore) {
            if (!contesa.Ancora(errore)) throw;
        }
    }
}

} // namespace pos
