#pragma once

#include "platform/core/Money.h"

#include <QString>

#include <exception>
#include <functional>

class TDati;

namespace db {
class Database;
}

// What the postings that consume a due date (a collection, a payment, a presentation, a bill, a
// financing) share: the due date is claimed inside the posting's own transaction, so that one
// another workstation collected, changed or removed since the clerk's list was read refuses the
// posting instead of being taken twice.
namespace bookkeeping {

// The refusal of a posting whose due date was taken elsewhere: `scadenza` names it ("del
// 01/04/2026 di Bianchi Mario"), `cosa` says what happened to it ("incassata"), `cosaFare` what
// the clerk does next.
QString ScadenzaPresa(const QString &scadenza, const QString &cosa,
                      const QString &cosaFare = QStringLiteral("aggiornare l'elenco"));
// How the refusal names a due date still stored: its date and its customer or supplier, or its
// key when it is gone.
QString NomeScadenza(db::Database &main, int seriescad);

// What a window says of a failed posting: the item taken elsewhere, as the refusal names it, or
// else `altrimenti`, the window's own message.
QString MotivoRifiuto(const std::exception &error, const QString &altrimenti);

// A due date locked by the posting's transaction.
struct ScadenzaBloccata {
    double rata = 0; // RATA as stored, in the registration's currency
    QString divisa;  // the registration's currency
    Money aperto;    // RATA changed into the currency the posting was worked out in
};

// Locks the due date whose key is `seriescad` and still meets `condizione` (an SQL condition on
// SCADENZE's own columns, empty for none), reads it again and gives its open amount changed into
// `divisa`. Throws db::ItemTaken with `messaggio` when the due date is gone or no longer meets
// the condition, and when its open amount is no longer `atteso` (collected or paid in part
// elsewhere meanwhile).
ScadenzaBloccata BloccaScadenza(TDati &dati, db::Database &main, int seriescad, const QString &condizione,
                                const QString &divisa, Money atteso,
                                const std::function<QString()> &messaggio);

} // namespace bookkeeping
