/*
 * Runs the update that marks an item sent and turns a contention error into a refusal naming the
 * item, whose Italian text the second function builds.
 */
#include "exchange/Marca.h"

#include "app/Contesa.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"

namespace exchange {

int MarcaInviato(db::Database &main, const QString &sql, const QVariantList &params, const QString &oggetto,
                 const QString &cosa)
{
    try {
        return main.ExecSQL(sql, params);
    } catch (const db::Error &error) {
        // The bare rethrow keeps other database errors' original type for the caller.
        if (!app::Conteso(error)) throw;
        throw db::ItemTaken(GiaInInvio(oggetto, cosa));
    }
}

QString GiaInInvio(const QString &oggetto, const QString &cosa)
{
    return QStringLiteral("%1 è già in invio da un'altra postazione: %2 non è stato creato. Ripetere "
                          "l'invio al termine dell'altra postazione.")
        .arg(oggetto, cosa);
}

} // namespace exchange
