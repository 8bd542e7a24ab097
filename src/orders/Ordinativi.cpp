/*
 * Supplies the article's open orders and commitments as SQL text, turns quantities, prices and
 * counts into what the window shows, and changes single MAGAZZINO lines. The two select builders
 * only return clauses; the caller binds the article and runs them. The three writers work on the
 * main connection, each in a transaction that is committed last, so an exception on the way leaves
 * nothing half done. Two of them wrap that transaction in a retry loop, where a new attempt starts
 * again from the first read or update.
 */
#include "orders/Ordinativi.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "orders/StatoOrdine.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "warehouse/Giacenze.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace orders {

namespace {

// An invalid date becomes a null QDateTime variant, so the column receives NULL instead of a
// made-up day; a valid one is stored at midnight.
QVariant Giorno(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
}

} // namespace

// One clause per list entry, so a caller can tell select, from, where and order apart. QUANTITA
// counts paid and free pieces together, while PEZZI and OMAGGIO keep them apart: 2 packs of 6 plus
// 1 free pack of 1 give 13, 12 and 1.
QStringList SqlImpegnativi()
{
    return {
        QStringLiteral(
            "select c.nominativo,(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) as quantita,"
            "f.numdoc,f.datadoc,m.note,p.cod_mas,p.cod_sub,p.serieprima,p.protocollo,m.seriemag,"
            "(m.colli*m.confezione) as pezzi,(m.colliomaggio*m.confezioneomaggio) as omaggio,f.internet,"
            "f.tipodoc,m.unitarioie,m.unitarioic,m.divisa"),
        QStringLiteral("from clienti c,fatture f,magazzino m,primanota p"),
        QStringLiteral("where f.tipodoc='Impegnativo' and f.serieprima=m.serieprima and f.codice=c.cod_cli "
                       "and m.codicearticolo=:Prodotto and p.serieprima=f.serieprima"),
        QStringLiteral("order by datadoc")};
}

// VALOREIE and VALOREIC are line totals, not unit prices. The four discounts apply one after the
// other and the free goods' value comes off last: 10 pieces at 5.00 with discounts 10 and 5 give
// 50 * 0.9 * 0.95 = 42.75. The suppliers' table is aliased c like the customers' one, so both
// lists read the name as c.nominativo.
QStringList SqlOrdini()
{
    return {QStringLiteral(
                "select c.nominativo,(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) as quantita,"
                "f.numdoc,f.datadoc,f.inoltrato,p.serieprima,p.protocollo,m.seriemag,"
                "(m.colli*m.confezione) as pezzi,(m.colliomaggio*m.confezioneomaggio) as omaggio,c.cod_cli,"
                "(((((((m.colli*m.confezione*m.unitarioie)*(1-m.sc1/100))*(1-m.sc2/100))*(1-m.sc3/100))*"
                "(1-m.sc4/100))-m.valoreomaggioie)) as valoreie,"
                "(((((((m.colli*m.confezione*m.unitarioic)*(1-m.sc1/100))*(1-m.sc2/100))*(1-m.sc3/100))*"
                "(1-m.sc4/100))-m.valoreomaggioic)) as valoreic"),
            QStringLiteral("from fornitori c,fatture f,magazzino m,primanota p"),
            QStringLiteral("where f.tipodoc='Ordine'  and f.serieprima=m.serieprima and f.codice=c.cod_cli "
                           "and m.codicearticolo=:Prodotto and p.serieprima=f.serieprima"),
            QStringLiteral("order by datadoc")};
}

// Only exactly 1 takes the singular; the words carry their own leading space.
QString TestoConteggio(int quante, bool ordini)
{
    const QString parola =
        ordini ? (quante == 1 ? QStringLiteral(" Ordine") : QStringLiteral(" Ordini"))
               : (quante == 1 ? QStringLiteral(" Impegnativo") : QStringLiteral(" Impegnativi"));
    return QString::number(quante) + parola;
}

// Guards the division: 0.00004 pieces scale to 0.4, round to 0 and give 0, while 0.0001 scales to
// 1 and is divided. Negative quantities are divided as well.
double NettoUnitario(double valore, double quantita)
{
    if (std::round(quantita * 10000.0) == 0) return 0;
    return valore / quantita;
}

// Only NULL turns into 1; a stored 0 stays 0.
double ScortaMostrata(const QVariant &scortaMin)
{
    return scortaMin.isNull() ? 1.0 : scortaMin.toDouble();
}

// Dots must go before the comma becomes the decimal point, or that point would be removed too:
// "1.250,5" becomes "1250,5", then "1250.5". A dot is therefore never a decimal sign, and "2.5"
// reads 25. Empty or non-numeric text gives nullopt, which callers can tell from a typed 0.
std::optional<double> LeggiQuantita(const QString &testo)
{
    QString pulito = testo.trimmed();
    pulito.remove(QLatin1Char('.'));
    pulito.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valore = pulito.toDouble(&ok);
    if (!ok) return std::nullopt;
    return valore;
}

bool HaOrdinativi(TDati &dati, int codArt)
{
    return dati.Database2
               ->SelectValue(
                   QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO m JOIN FATTURE f ON f.SERIEPRIMA = "
                                  "m.SERIEPRIMA WHERE m.CODICEARTICOLO = ? AND f.TIPODOC IN "
                                  "('Ordine', 'Impegnativo')"),
                   {codArt})
               .toInt() > 0;
}

namespace {

// One attempt of the cut, in a transaction of its own.
int TagliaUnaSegnalazione(TDati &dati, const TaglioSegnalazione &t)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    // Read inside the transaction, so every attempt sees the current protocol number; a missing
    // header reads as 0.
    const int protocollo =
        main.SelectValue(QStringLiteral("SELECT PROTOCOLLO FROM FATTURE WHERE SERIEPRIMA = ?"),
                         {t.serieprima})
            .toInt();
    // The removal comes first because it returns the article, product and quantity that the
    // history row needs, and the line itself can no longer be read afterwards.
    const RigaTagliata tagliata = RimuoviRigaOrdine(main, t.seriemag, t.serieprima, protocollo,
                                                    RigaDocumento(t.ordine, t.dataDocumento));
    if (t.storia && app::SettingYes(QStringLiteral("ConservaSegnalazioni"))) {
        // An order is stored with SEGNALANTE 0 plus its supplier and state, a commitment with its
        // customer there. The history report tells the two apart by that 0. The day of the cut
        // goes to DATALAVORAZIONE for an order and to DATATAGLIO for a commitment.
        if (t.ordine)
            main.ExecSQL(QStringLiteral("INSERT INTO SEGNALAZIONI (SERIEMAG, CODICEARTICOLO, CODICEPRODOTTO, "
                                        "DATASEGNALAZIONE, QUANTITA, SEGNALANTE, FORNITORE, STATO, "
                                        "DATALAVORAZIONE) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                         {t.seriemag, tagliata.articolo, tagliata.prodotto, Giorno(t.dataDocumento),
                          tagliata.quantita, t.fornitore, t.stato, Giorno(t.oggi)});
        else
            main.ExecSQL(
                QStringLiteral("INSERT INTO SEGNALAZIONI (SERIEMAG, CODICEARTICOLO, CODICEPRODOTTO, "
                               "DATASEGNALAZIONE, QUANTITA, SEGNALANTE, DATATAGLIO) VALUES (?, ?, ?, ?, "
                               "?, ?, ?)"),
                {t.seriemag, tagliata.articolo, tagliata.prodotto, Giorno(t.dataDocumento), tagliata.quantita,
                 t.segnalante, Giorno(t.oggi)});
    }
    transazione.Commit();
    return tagliata.rimaste;
}

} // namespace

// Repeats the whole attempt for as long as Ancora accepts the error; otherwise the original
// exception goes on to the caller. Only db::Error is considered for a retry.
int TagliaSegnalazione(TDati &dati, const TaglioSegnalazione &t)
{
    app::Contesa contesa(QStringLiteral("il documento"));
    for (;;) {
        try {
            return TagliaUnaSegnalazione(dati, t);
        } catch (const db::Error &errore) {
            if (!contesa.Ancora(errore)) throw;
        }
    }
}

// Compares and writes in one UPDATE, so no other change can slip in between the check and the
// write. With `letta` 13 and `quantita` 10, a line of 2 x 6 plus 1 x 1 matches and becomes 1 x 10
// plus 0 x 0. No row updated means the quantity differs or the line is gone, and RigaCambiata
// supplies the message.
void RettificaQuantita(TDati &dati, int seriemag, double letta, double quantita)
{
    db::Database &main = *dati.Database2;
    // A correction of the same line on another workstation holds it until it commits: this one
    // waits for it and runs again, and then finds the line changed and names it.
    app::Contesa contesa(warehouse::giacenze::RigaContesa(main, seriemag));
    for (;;) {
        try {
            app::TransazioneInAttesa transazione(main);
            // The lists' own expression, so that an unchanged line compares equal.
            if (main.ExecSQL(QStringLiteral(
                                 "UPDATE MAGAZZINO SET COLLI = 1, CONFEZIONE = ?, COLLIOMAGGIO = 0, "
                                 "CONFEZIONEOMAGGIO = 0 WHERE SERIEMAG = ? AND "
                                 "(COLLI*CONFEZIONE+COLLIOMAGGIO*CONFEZIONEOMAGGIO) IS NOT DISTINCT FROM ?"),
                             {quantita, seriemag, letta}) == 0)
                throw db::Error(warehouse::giacenze::RigaCambiata(main, seriemag));
            transazione.Commit();
            return;
        } catch (const db::Error &errore) {
            if (!contesa.Ancora(errore)) throw;
        }
    }
}

// Runs once, without the retry loop of the other two writers. The count of updated rows is what
// reveals a missing line, and the throw comes before the commit.
void SegnaNonDisponibile(TDati &dati, int seriemag)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    if (main.ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET DISPONIBILE = 'N' WHERE SERIEMAG = ?"),
                     {seriemag}) == 0)
        throw std::runtime_error("Record segnalazione interna non trovato!");
    transazione.Commit();
}

} // namespace orders
