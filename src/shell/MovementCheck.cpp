#include "shell/MovementCheck.h"

#include "app/Dati.h"
#include "platform/db/Database.h"

#include <QDebug>

namespace shell {

QStringList MovimentiSenzaArticoloSql(bool escludiOrdini)
{
    return {QStringLiteral("select f.documento,f.tipodoc,f.datadoc,f.numdoc,m.id_mag,m.rigolibero,"
                           "((m.colli*m.confezione)+(m.colliomaggio*m.confezioneomaggio)) as quantita,"
                           "m.unitarioie,f.protocollo,m.serieprima,m.seriemag,f.scheda,f.riferimentofattura,"
                           "f.tracciabilita"),
            QStringLiteral("from magazzino m,fatture f"),
            QStringLiteral("where m.codicearticolo=0 and m.unitarioie<>0 and f.serieprima=m.serieprima"),
            escludiOrdini ? QStringLiteral("and m.calcola<>'N'") : QStringLiteral("and m.calcola<>'F'"),
            QStringLiteral("order by datadoc,numdoc")};
}

bool AttribuisciMovimento(TDati &dati, int seriemag, int codiceArticolo, int codiceProdotto)
{
    if (codiceArticolo <= 0 || codiceProdotto <= 0) return false;
    db::Database &main = *dati.Database2;
    try {
        db::Transaction transaction(main, db::Transaction::Pending::CommitFirst);
        const int changed = main.ExecSQL(
            QStringLiteral("update magazzino set codicearticolo=?,codiceprodotto=? where seriemag=?"),
            {codiceArticolo, codiceProdotto, seriemag});
        if (changed != 1)
            throw db::Error(QStringLiteral("Movimento di magazzino %1 non trovato").arg(seriemag));
        transaction.Commit();
        return true;
    } catch (const std::exception &error) {
        qWarning() << "Movement assignment failed:" << error.what();
        throw db::Error(QStringLiteral("Errore durante la registrazione. Operazione annullata."));
    }
}

} // namespace shell
