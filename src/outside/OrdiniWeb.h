#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace db {
class Database;
}

// Registering the web shop's orders read into the local tables: every order marked "0" or "1"
// becomes a customer order document of the model ModelloImp with its stock lines, every order
// marked "3" goes into the answer file.
namespace outside {

struct OpzioniWeb {
    QString modelloImp;
    QString hostDivisa;
    QString divisa; // the firm's own currency, for new customers
    bool hostIva = false;
    int magRif = 0;
    QString hostUpload;
    QDateTime quando;
    // A number from the counter ("protocollo", "serieprima", "seriemag"), in its own transaction.
    std::function<int(const QString &)> contatore;
    // After each order handled: how many of how many (the progress bar).
    std::function<void(int, int)> avanzamento;
};

// An order the run did not register, and why (order, item and field named).
struct OrdineNonRegistrato {
    QString idOrd;
    QString motivo;
};

struct EsitoWeb {
    int registrati = 0;
    int rifiutati = 0;
    int anomali = 0; // registered with an item that matched no article
    int falliti = 0; // rolled back
    int gia = 0;     // already registered before, skipped
    QList<OrdineNonRegistrato> nonRegistrati;
};

// A failure that stops the processing (the answer file, the tables); nothing of the run stays.
class ElaborazioneFallita : public std::runtime_error {
public:
    explicit ElaborazioneFallita(const QString &messaggio)
        : std::runtime_error(messaggio.toStdString()), m_messaggio(messaggio)
    {
    }
    const QString &Messaggio() const { return m_messaggio; }

private:
    QString m_messaggio;
};

// Another workstation is registering web orders: this run wrote nothing.
class OrdiniInLavorazione : public ElaborazioneFallita {
public:
    OrdiniInLavorazione();
};

// "&Lavorazione": "0" becomes "1", every "1" is registered, every "3" answered. The whole run is
// one transaction that first takes the company's web-processing lock (OrdiniInLavorazione when
// another workstation holds it); each order, its new customer included, is undone on its own
// when it fails and listed in the result. The local marks ("1", "2") and the answer file follow
// the run: a run that fails leaves them as they were.
EsitoWeb ElaboraOrdini(db::Database &main, db::Database &local, const OpzioniWeb &o);

// "Operazione terminata correttamente." ("... con errori." when an order failed) and its
// additions: the orders skipped as registered before counted, those not registered named.
QString MessaggioFine(const EsitoWeb &esito);

} // namespace outside
