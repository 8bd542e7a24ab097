#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <stdexcept>

class TDati;

namespace db {
class Database;
} // namespace db

namespace orders {

// The choices of the requirement's "Impostazioni" page.
struct OpzioniFabbisogno {
    bool soloPeriodo = false;
    QDate dal, al;
    enum class Soggetto { Tutti, Clienti, Dipendenti } soggetto = Soggetto::Tutti;
    int cliente = 0; // with Clienti: one customer; 0 all
    bool inevasi = true;
    bool ritardo = true;
    bool sottoscorta = false;
    bool disponibili = false;
    QString canale = QStringLiteral("Qualsiasi"); // "Tradizionale", "Internet", "Qualsiasi"
    int fornitore = 0;                            // 0: any
    bool adozioni = false;
    bool distributore = false; // the supplier is the distributor of the article's publisher
    int ordineScaduto = 0;     // PUNTATORI.OrdineScaduto, days
};

// A WHERE line and the values of its parameters, in order.
struct Condizione {
    QString testo;
    QVariantList valori;
};
// The WHERE lines of the open commitments and of the late or undelivered supplier orders.
Condizione CondizioneImpegnativi(const OpzioniFabbisogno &o);
Condizione CondizioneRitardi(const OpzioniFabbisogno &o);
// The days after which an order is late: OrdineScaduto with "Includi articoli in ritardo", else
// 99999 (never).
int GiorniRitardo(const OpzioniFabbisogno &o);

// The WHERE line of the commitment details of one article (parameter Prodotto), by the
// subject choice.
Condizione CondizioneDettagli(OpzioniFabbisogno::Soggetto soggetto);

// The requirement of an article committed for `richiesta`: what stock and orders do not cover,
// plus the reorder level with `sottoscorta`; a negative requirement is 0 with `disponibili`.
double EsigenzaImpegni(double richiesta, double giacenza, double ordinato, double scorta, bool sottoscorta,
                       bool disponibili);
// Reorder level, adoption forecast: never below 0.
double EsigenzaMinima(double quantita, double giacenza, double ordinato);

// The supplier test: true without a supplier, else whether the article's publisher's
// distributor (`distributore`) or one of its code rows is that supplier.
bool Fornito(db::Database &main, int articolo, int fornitore, bool distributore);

// Computes the requirement into the local Fabbisogno, emptied first, in one local transaction.
// `avanzamento` hears each step (done, total). Stock and quantity on order come from the data
// module's procedures, once per article. Returns the rows written.
int Ricerca(TDati &dati, const OpzioniFabbisogno &o,
            const std::function<void(int fatti, int totale)> &avanzamento = {});

// The number of book-order generations the company has had: a requirement list keeps the value
// read before it was computed, and only a list built under the current value can be ordered.
int GenerazioniLibri(db::Database &main);

// A requirement list ordered already, here or on another workstation, or one whose number
// is unknown (a list computed before this window opened).
extern const QString ListaGiaGenerata;
class ListaGenerata : public std::runtime_error {
public:
    ListaGenerata();
};

// "Genera Ordini Libri": one provisional order per distributor of the listed articles'
// publishers, with one line per requirement row of that distributor, in one transaction of the
// main connection; the rows' Fornitore marks are set. `lista` is the list's GenerazioniLibri
// value; the transaction claims it first, so a list is ordered once and a list built before
// another generation throws ListaGenerata before any number is taken. Numbers are taken on the
// settings connection and given back on failure. Throws having rolled everything back.
// Returns the orders made.
int GeneraOrdiniLibri(TDati &dati, const QDate &oggi, std::optional<int> lista);

// The clean-up after the buyer ordered through the purchase guide: the internal requests of
// the article (customers with Interno "S" among the details' lines, `dettagli` from
// CondizioneDettagli) and its lines
// in cancelled or unavailable orders are removed, each in a transaction of its own. Each failed
// line is reported through `errore` with its message, and the others go on.
void PulisciSegnalazioni(TDati &dati, int articolo, const Condizione &dettagli, const QDate &oggi,
                         const std::function<void(const QString &messaggio)> &errore);

} // namespace orders
