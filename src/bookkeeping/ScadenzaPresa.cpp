/*
 * Claims a due date for a posting and words the refusal when another workstation got there first.
 * BloccaScadenza locks the row inside the caller's transaction, reads it again and compares the
 * open amount with what the caller worked out. A mismatch leaves as db::ItemTaken, whose text
 * MotivoRifiuto later takes out for the window.
 */
#include "bookkeeping/ScadenzaPresa.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

namespace bookkeeping {

QString ScadenzaPresa(const QString &scadenza, const QString &cosa, const QString &cosaFare)
{
    return QStringLiteral("La scadenza %1 è già stata %2 da un'altra postazione: %3.")
        .arg(scadenza, cosa, cosaFare);
}

QString NomeScadenza(db::Database &main, int seriescad)
{
    // A customer and a supplier can share the same code, so the FONTE of the ledger group decides
    // which name is joined. The left joins keep a due date that has no journal line or no named
    // party; only its date is given then.
    QSqlQuery q =
        main.Run(QStringLiteral("SELECT s.SCADENZA, COALESCE(c.NOMINATIVO, f.NOMINATIVO) FROM SCADENZE s "
                                "LEFT JOIN PRIMANOTA p ON p.SERIEPRIMA = s.SERIEPRIMA "
                                "LEFT JOIN MASTRI m ON m.COD_MAS = p.COD_MAS "
                                "LEFT JOIN CLIENTI c ON c.COD_CLI = p.COD_SUB AND m.FONTE = 'Clienti' "
                                "LEFT JOIN FORNITORI f ON f.COD_CLI = p.COD_SUB AND m.FONTE = 'Fornitori' "
                                "WHERE s.SERIESCAD = ?"),
                 {seriescad});
    // With the row gone only the key is left to name it, as in "n. 57".
    if (!db::Avanti(q)) return QStringLiteral("n. %1").arg(seriescad);
    QString nome = QStringLiteral("del ") + FormatDate(q.value(0).toDate());
    const QString soggetto = q.value(1).toString().trimmed();
    if (!soggetto.isEmpty()) nome += QStringLiteral(" di ") + soggetto;
    q.finish();
    return nome;
}

QString MotivoRifiuto(const std::exception &error, const QString &altrimenti)
{
    const auto *presa = dynamic_cast<const db::ItemTaken *>(&error);
    return presa != nullptr ? presa->Message() : altrimenti;
}

ScadenzaBloccata BloccaScadenza(TDati &dati, db::Database &main, int seriescad, const QString &condizione,
                                const QString &divisa, Money atteso,
                                const std::function<QString()> &messaggio)
{
    // A write, not a SELECT ... WITH LOCK: it changes nothing, and it counts the row it found.
    // Another workstation's posting that holds the row (or committed it while this one waited)
    // is taking the same due date: that is the same refusal, by name, not a retry.
    app::Rivendica(main,
                   QStringLiteral("UPDATE SCADENZE SET SERIESCAD = SERIESCAD WHERE SERIESCAD = ? ") +
                       (condizione.isEmpty() ? QString() : QStringLiteral("AND ") + condizione),
                   {seriescad}, 1, messaggio);
    // Read after the claim, so the amount and currency belong to the row this transaction now
    // holds.
    QSqlQuery q = main.Run(QStringLiteral("SELECT s.RATA, r.DIVISA FROM SCADENZE s LEFT JOIN REGISTRO r ON "
                                          "r.PROTOCOLLO = s.PROTOCOLLO WHERE s.SERIESCAD = ?"),
                           {seriescad});
    if (!db::Avanti(q)) throw db::ItemTaken(messaggio());
    ScadenzaBloccata letta;
    letta.rata = q.value(0).toDouble();
    letta.divisa = q.value(1).toString();
    q.finish();
    // The exchange table must be open before Cambia uses its rates.
    TDati::OpenShared(dati.Divise);
    letta.aperto = Money::FromDouble(dati.Cambia(letta.divisa, divisa, letta.rata));
    // The comparison is made in `divisa`, so `atteso` must have been converted the same way;
    // otherwise an untouched due date would be refused.
    if (letta.aperto != atteso) throw db::ItemTaken(messaggio());
    return letta;
}

} // namespace bookkeeping
