#pragma once

#include <QDateTime>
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
};

struct EsitoWeb {
    int registrati = 0;
    int rifiutati = 0;
    int anomali = 0; // registered with an item that matched no article
    int falliti = 0; // rolled back
    int gia = 0;     // already registered before, skipped
};

// A failure that stops the processing (the customer, the answer file, the tables).
class ElaborazioneFallita : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Registers the current order of `prog` (its buyer, items) in a transaction of its own; false when
// its document was rolled back. Throws ElaborazioneFallita when its customer could not be written.
bool CreaDocumento(db::Database &main, db::Database &local, int prog, const OpzioniWeb &o, EsitoWeb &esito);

// "&Lavorazione": "0" becomes "1", every "1" is registered, every "3" answered. The orders are
// registered in one transaction with their statements prepared once; a failing order's document
// is undone on its own and counted, while a customer that cannot be written stops the run and
// rolls back all of it (ElaborazioneFallita).
EsitoWeb ElaboraOrdini(db::Database &main, db::Database &local, const OpzioniWeb &o);

// "Operazione terminata correttamente." and its additions.
QString MessaggioFine(const EsitoWeb &esito);

} // namespace outside
