#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace db {
class Database;
}

// The end-of-day cash closing without widgets: the day's takings by payment kind, the chain of
// closings kept in PUNTATORI and CHIUSURE, the withdrawal and its registration.
namespace pos {

// What the day's documents collected, by payment kind (FATTURE's payment split).
struct Incassi {
    Money contanti, assegni, bancomat, carteCredito, finanziamenti, utilizzoCrediti, utilizzoBuoni, sospeso;
    int scontrini = 0; // documents with a payment

    // "Totali Giornata": the eight kinds.
    Money Giornata() const;
};

// The last closing as PUNTATORI keeps it: its day and the cash and cheques it left in the till.
struct UltimaChiusura {
    QDate data;
    Money contanti, assegni;
};

// A row of CHIUSURE.
struct Chiusura {
    QDate data;
    Money precContanti, precAssegni, restaContanti, restaAssegni, prelevamento;
};

Incassi IncassiGiornata(db::Database &main, const QDate &giorno);
UltimaChiusura LeggiUltimaChiusura(db::Database &main);
std::optional<Chiusura> ChiusuraDel(db::Database &main, const QDate &giorno);

// Why a day not yet closed cannot be closed now (the warning), or empty when it can.
QString ControllaData(const QDate &giorno, const QDate &ultima, const QDate &oggi);

// The withdrawal: what the till holds (the day's takings and what the last closing left) less
// what stays in it; vouchers, credits used and suspended amounts bring no money in.
Money Versa(const Incassi &incassi, Money precContanti, Money precAssegni, Money restaContanti,
            Money restaAssegni);

// Why the cash (or the cheques) that stay cannot: more than the previous plus the day's, or
// below 0. Empty when accepted.
QString ControllaResta(bool contanti, Money resta, Money precedente, Money giornata);

// Records the closing in one transaction on the main connection: the CHIUSURE row and PUNTATORI
// DATACHIUSURA, CONTANTI and ASSEGNI, updated only while they still hold `letta` (another
// workstation closing first makes this fail with db::Error and nothing is written).
void RegistraChiusura(db::Database &main, const Chiusura &chiusura, const UltimaChiusura &letta);

} // namespace pos
