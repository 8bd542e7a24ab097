/*
 * Lists the priced stock lines whose article code is 0 and gives one of them to an article. The
 * query comes as separate lines of text, a row of its result is copied into a MovimentoElencato,
 * and that copy is later compared with the table in the very update that writes the codes. The
 * quantity is computed by the same formula in both statements, so a change to one must be made in
 * the other.
 */
#include "shell/MovementCheck.h"

#include "app/Dati.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDebug>

namespace shell {

// The inner join on serieprima leaves out a stock line that has no row in fatture.
QStringList MovimentiSenzaArticoloSql(bool escludiOrdini)
{
    // With 3 colli of 12 and 1 colliomaggio of 12, quantita is 36 + 12 = 48.
    return {QStringLiteral("select f.documento,f.tipodoc,f.datadoc,f.numdoc,m.id_mag,m.rigolibero,"
                           "((m.colli*m.confezione)+(m.colliomaggio*m.confezioneomaggio)) as quantita,"
                           "m.unitarioie,f.protocollo,m.serieprima,m.seriemag,f.scheda,f.riferimentofattura,"
                           "f.tracciabilita"),
            QStringLiteral("from magazzino m,fatture f"),
            QStringLiteral("where m.codicearticolo=0 and m.unitarioie<>0 and f.serieprima=m.serieprima"),
            escludiOrdini ? QStringLiteral("and m.calcola<>'N'") : QStringLiteral("and m.calcola<>'F'"),
            QStringLiteral("order by datadoc,numdoc")};
}

MovimentoElencato MovimentoInLista(db::Dataset &lista)
{
    // The values are in the order of the struct's fields, as the initialisation goes by position.
    return {lista.FieldByName(QStringLiteral("SERIEMAG")).AsInteger(),
            lista.FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger(),
            lista.FieldByName(QStringLiteral("QUANTITA")).AsFloat(),
            lista.FieldByName(QStringLiteral("UNITARIOIE")).AsFloat(),
            lista.FieldByName(QStringLiteral("RIGOLIBERO")).AsString().trimmed()};
}

bool AttribuisciMovimento(TDati &dati, const MovimentoElencato &movimento, int codiceArticolo,
                          int codiceProdotto)
{
    if (codiceArticolo <= 0 || codiceProdotto <= 0) return false;
    db::Database &main = *dati.Database2;
    try {
        db::Transaction transaction(main, db::Transaction::Pending::CommitFirst);
        // Checked first so that a missing line ends in the general error, not in the message about
        // another workstation.
        if (main.SelectValue(QStringLiteral("select count(*) from magazzino where seriemag=?"),
                             {movimento.seriemag})
                .toInt() != 1)
            throw db::Error(QStringLiteral("Movimento di magazzino %1 non trovato").arg(movimento.seriemag));
        // The line given to one article by another workstation since the list was read keeps it.
        db::Claim(
            main,
            QStringLiteral("update magazzino set codicearticolo=?,codiceprodotto=? where seriemag=? and "
                           "codicearticolo=0 and serieprima=? and abs(unitarioie-?)<0.00005 and "
                           "abs(coalesce((colli*confezione)+(colliomaggio*confezioneomaggio),0)-?)<0.00005"),
            {codiceArticolo, codiceProdotto, movimento.seriemag, movimento.serieprima, movimento.unitarioIE,
             movimento.quantita},
            1,
            QStringLiteral("Il movimento \"%1\" è stato attribuito o cambiato da un'altra postazione: "
                           "aggiornare la lista.")
                .arg(movimento.descrizione));
        transaction.Commit();
        return true;
    } catch (const db::ItemTaken &) {
        // Must stay ahead of the general handler, which would replace the request to refresh the
        // list with its own message.
        throw;
    } catch (const std::exception &error) {
        qWarning() << "Movement assignment failed:" << error.what();
        throw db::Error(QStringLiteral("Errore durante la registrazione. Operazione annullata."));
    }
}

} // namespace shell
