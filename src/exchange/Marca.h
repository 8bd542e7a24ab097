#pragma once

#include <QString>
#include <QVariantList>

namespace db {
class Database;
}

// What the senders of the exchange files share when they mark an item sent (an article, a
// registration, a closing) in the file's own transaction.
namespace exchange {

// Runs the mark `sql` and gives the rows it changed. Another workstation sending the same item
// right now holds its row: the file is refused (db::ItemTaken) naming the item, `oggetto` ("Il
// documento VEN n.12 del 05/03/2024"), instead of a general error.
int MarcaInviato(db::Database &main, const QString &sql, const QVariantList &params, const QString &oggetto,
                 const QString &cosa);

// The refusal: `oggetto` is being sent by another workstation and `cosa` ("il pacchetto", "il
// file") was not made.
QString GiaInInvio(const QString &oggetto, const QString &cosa);

} // namespace exchange
