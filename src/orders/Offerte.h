#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class TDati;
namespace db {
class Database;
}

// Purchase offers: supplier code rows (LISTFOR) with a validity date, listed and removed, either
// folded into the supplier's standing code row for the article or cleared.
namespace orders {

// The list's statement, its lines as the offers window sets them, and the bound values.
struct ComandoOfferte {
    QStringList sql;
    QList<QPair<QString, QVariant>> parametri;
};
// `scadute`: only offers whose date is before `oggi` (an offer valid until today is still on);
// otherwise every row with a date. `fornitore` 0 lists every supplier.
ComandoOfferte ComponiOfferte(bool scadute, int fornitore, const QDate &oggi);

// One listed offer row, with what the buyer's decision rested on: its date and its price.
struct RigaOfferta {
    int codArt = 0;
    int codAlt = 0;
    int codFor = 0;
    QString idFor;
    QString tipoCodice;
    QVariant dataval;
    QVariant prezzoie;
    QString idArt; // the article's code, naming the row
};

// Another code row (Cod_Art, Cod_Alt) of the same article and supplier, with the same supplier
// code when `codiceEsatto`.
std::optional<QPair<int, int>> AltraRiga(db::Database &main, const RigaOfferta &riga, bool codiceEsatto);

// Removes the offer of one row: an EAN, PLU or group code row, or a row with no other row to
// fold into, is cleared (no date, prices, discounts, free quantity and expenses 0, minimum lot
// 1); any other is folded into the other row through UNIFICA. One transaction of the main
// connection, which commits what an editor left pending with it. The row is claimed as listed:
// gone, or renewed since (its date or price changed, here or on another workstation), it is
// refused naming it (db::ItemTaken). Throws db::Error on failure, having rolled the removal back.
void EliminaOfferta(db::Database &main, const RigaOfferta &riga, bool codiceEsatto);

} // namespace orders
