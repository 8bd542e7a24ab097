#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

class TDati;

namespace db {
class Database;
}

// Year-end closing: the accounting closing zeroes every account at the closing date and reopens
// the balance-sheet accounts the day after with the year's result; the warehouse closing carries
// the stock at the closing date forward as a document dated the day after and purges the closed
// year's registrations.
namespace bookkeeping {

namespace esercizio {
inline const QString MancaUtile =
    QStringLiteral("Non è stato inserito il sottoconto per l'eventuale utile di esercizio.");
inline const QString MancaPerdita =
    QStringLiteral("Non è stato inserito il sottoconto per l'eventuale perdita di esercizio.");
inline const QString SaldoUtile =
    QStringLiteral("Il saldo del sottoconto Utile Esercizio è diverso da zero.");
inline const QString SaldoPerdita =
    QStringLiteral("Il saldo del sottoconto Perdita Esercizio è diverso da zero.");
inline const QString NonBilancianti =
    QStringLiteral("Sezioni Stato Patrimoniale e Conto Economico non bilancianti.");
inline const QString ErroreContabile =
    QStringLiteral("Errore durante l'elaborazione del documento richiesto.");
inline const QString ErroreMagazzino =
    QStringLiteral("Errore durante la chiusura dei movimenti di magazzino.");
inline const QString ProgressivoMancante = QStringLiteral("Il progressivo documento non è stato trovato!");
inline const QString ChiusuraBilancio = QStringLiteral("Chiusura di bilancio");
inline const QString AperturaBilancio = QStringLiteral("Apertura di bilancio");
inline const QString RiportoGiacenze = QStringLiteral("Riporto giacenze");
// The question before closing the accounts of registrations that still have due dates.
QString DomandaScadenze(int scadenze);
// The refusal of an accounting closing on a date already closed, with no balance left there.
QString GiaChiusa(const QDate &data);
// The refusal of a warehouse closing on a date already closed, with no movement left there.
QString MagazzinoGiaChiuso(const QDate &data);
// The refusal of a warehouse-only closing whose registrations still carry balances.
QString ContabilitaAperta(const QDate &data);
} // namespace esercizio

// What a closing job tells the window as it runs: the status line, the phase caption, and after
// each item the count done, the count in all and the estimated remaining time ("H:mm:ss").
struct AvanzamentoChiusura {
    std::function<void(const QString &)> stato;
    std::function<void(const QString &)> fase;
    std::function<void(int fatti, int totale, const QString &rimanente)> passo;
};

// The time a phase still needs, from the time it has taken for the items done.
QString TempoRimanente(qint64 trascorsiMs, int fatti, int totale);

// The balance of one account at a date in the company currency (credit minus debit), from each
// currency's totals times its rate cast to two decimals.
struct SaldoChiusura {
    QString tipo; // MASTRI.TIPO of the group
    int codMas = 0;
    int codSub = 0;
    Money saldo;
};
// Every account whose balance at the date is not 0.
QList<SaldoChiusura> SaldiAllaData(db::Database &main, const QDate &fine);

// Due dates of registrations dated up to the date.
int ScadenzeDaChiudere(db::Database &main, const QDate &fine);
// Whether the registrations dated up to the date are covered by an accounting closing: it leaves
// every account at 0 on its date, so an account with a balance there is not. The warehouse
// closing deletes those registrations, and their balances with them.
bool ContabilitaChiusa(db::Database &main, const QDate &fine);
// The group of a sub-account; 0 when there is none.
int MastroDelSottoconto(db::Database &main, int codSub);
// The balance of a sub-account at the date (the whole day included).
Money SaldoSottoconto(db::Database &main, int codSub, const QDate &fine);

// The sums of the balance rows: the patrimonial result is assets minus liabilities, the
// economic result revenues minus costs; the two agree in a balanced journal.
struct Risultato {
    Money attivita, passivita, costi, ricavi;
    Money Patrimoniale() const { return (attivita - passivita).Rounded(2); }
    Money Economico() const { return (ricavi - costi).Rounded(2); }
};
Risultato CalcolaRisultato(const QList<SaldoChiusura> &saldi);

// The balance test of the accounting closing failed.
class SezioniNonBilancianti : public std::runtime_error {
public:
    SezioniNonBilancianti() : std::runtime_error(esercizio::NonBilancianti.toStdString()) {}
};

struct EsitoContabile {
    int chiusura = 0; // PROTOCOLLO of the closing registration, dated on the closing date
    int apertura = 0; // PROTOCOLLO of the opening registration, dated the day after
    Money risultato;  // the economic result
};

// The accounting closing after its checks: both registrations in one transaction of the main
// connection, which takes the closing's lock row before it reads the balances, so that two
// closings run one after the other. A closing on a date already closed that finds no balance
// left throws db::ItemTaken (esercizio::GiaChiusa) and takes no counter value. A failure (the
// balance test included) rolls everything back and throws.
EsitoContabile ChiusuraContabile(TDati &dati, const QDate &data, int utile, int perdita,
                                 const AvanzamentoChiusura &avanzamento = {});

// The stock cost (|LIFO / QUA| of the purchases up to the date, 0 without purchases) and the
// last purchase cost of an article, each at four decimals.
struct CostiAcquisto {
    Money costo;
    Money ultimo;
};
CostiAcquisto PrezziAcquisto(db::Database &main, int articolo, double quantita, const QDate &fine);

struct EsitoMagazzino {
    int protocollo = 0; // the carry-forward registration, dated the day after the closing date
    int numero = 0;     // its document number
    int righe = 0;      // stock lines written
    int eliminate = 0;  // registrations purged
};

// The warehouse closing in one transaction of the main connection that bypasses the stock
// triggers: the stock at the closing date into STORICO, the carry-forward document, then every
// registration dated up to the closing date deleted. The closing takes its lock row first, so that
// two closings run one after the other; one on a date already closed that finds no movement left
// throws db::ItemTaken (esercizio::MagazzinoGiaChiuso) and takes no number. Counters and the
// document number are taken on the System connection and stay taken. A failure rolls everything
// back and throws.
EsitoMagazzino ChiusuraMagazzino(TDati &dati, const QDate &data, const AvanzamentoChiusura &avanzamento = {});

} // namespace bookkeeping
