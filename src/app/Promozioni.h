#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// When a promotion (a CALENDARI period) runs. Its days are Inizio to Fine, both included, compared
// by day whatever time the columns carry; a period without Fine has no end. Every price look-up,
// the tills, the labels and the reports take a promotion's price through these two, so that one
// article never has two prices on one day.
namespace app {

// A piece of WHERE clause with its values, to be bound in order where its "?" stand.
struct CondizioneSql {
    QString testo;
    QVariantList parametri;
};

// "The promotion whose CALENDARI row has the alias `alias` runs on `giorno`", in parentheses.
// `alias` is a table alias the caller chose in its own statement, never outside input.
CondizioneSql PromozioneInCorso(const QString &alias, const QDate &giorno);

// The same rule on dates already read: a null `fine` has no end; a null `inizio` never runs.
bool PromozioneInCorso(const QDate &inizio, const QDate &fine, const QDate &giorno);

} // namespace app
