#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>

class TDati;

namespace db {
class Query;
}

// Open till items: due dates a customer left open at the counter, listed per customer and
// collected one at a time with the amount split over six means of payment.
namespace bookkeeping {

namespace incassi {
inline const QString ImportoNonConsentito = QStringLiteral("Importo non consentito!");
inline const QString ImportiNonBilanciati = QStringLiteral("Importi non bilanciati!");
inline const QString ErroreRegistrazione =
    QStringLiteral("Errore durante la registrazione dell'acconto. Operazione contabile annullata");
inline const QString NessunaOperazione =
    QStringLiteral("Nessuna operazione da effettuare in questa posizione!");
inline const QString NessunDocumento =
    QStringLiteral("Nessun documento da visualizzare in questa posizione!");
inline const QString NonAutorizzato =
    QStringLiteral("Non si dispone delle necessarie autorizzazioni per effettuare questa operazione.");
// The refusal of a collection whose due date another workstation collected, in full or in part,
// since the list was read.
QString GiaIncassata(const QString &riferimento);
} // namespace incassi

// The six means of payment of a collection.
struct Mezzi {
    Money contanti, assegni, bancomat, carteCredito, finanziamenti, utilizzoBuoni;
    Money Somma() const;
};

// What the exit from the amount or date field decided.
enum class EsitoImporto {
    Invariato, // the split already makes up the amount
    Contanti,  // the split was reset and the whole amount put in cash
    Rifiutato  // the amount was not allowed: back to the open amount, all in cash
};

// The exit rule of the amount field: an amount of 0, below 0 or above the open amount goes back
// to the open amount, all in cash; an allowed amount keeps a split that makes it up, otherwise it
// goes all in cash.
EsitoImporto ControllaImporto(Money &totale, Mezzi &mezzi, Money importoSospeso);

// The balance check before posting: the split and the amount agree at two decimals.
bool Bilanciato(const Mezzi &mezzi, Money totale);

// The list of one customer's due dates (SCADENZA, RATA, NUMDOC, DOCUMENTO, DATADOC, DIVISA,
// TOTALE, OPERATORE, SERIEPRIMA, PROTOCOLLO, SERIESCAD, TIPODOC, INOLTRATO), in the server's
// order.
void ApriSospesi(db::Query &query, int cliente);

// The reference of a document as the journal describes it: "<kind> n.<number> del <date>".
QString RiferimentoDocumento(const QString &tipoDoc, const QString &numDoc, const QDate &dataDoc);

// The message that refuses to open a listed document to the operator, empty when it may open:
// a till document dated on or before the till closing for a profile locked by the closing, or
// a forwarded document ("T") for a profile locked for transmissions.
QString ControllaApertura(TDati &dati, const QString &documento, const QDate &dataDoc,
                          const QString &inoltrato);

// One collection of a due date.
struct Incasso {
    int cliente = 0;
    QString divisa;          // the currency of the list: the registration is in it
    QString divisaDocumento; // the currency of the due date's open amount
    int seriescad = 0;
    QString riferimento; // RiferimentoDocumento of the due date's document
    QDate data;
    Money totale;
    Mezzi mezzi;
    Money importoSospeso; // the open amount the list showed, in `divisa`
    int distinta = 0;     // the bank batch and bank the list showed (0: none)
    int banca = 0;
};

// Posts a collection in one transaction of the main connection: the registration, the credit on
// the customer, the document row "Inc.Sospesi" with the split, the debit on the default payments
// account, and the due date lowered by the amount changed into its currency (deleted at 0 or
// below). The due date is claimed first: when another workstation collected or removed it since
// the list showed `importoSospeso` (or put it into a bank batch), the posting throws db::ItemTaken
// (incassi::GiaIncassata) and takes no counter value; an amount of 0 or above the open amount throws
// db::Error (incassi::ImportoNonConsentito). A failure rolls everything back and throws. Returns the
// registration's PROTOCOLLO.
int RegistraIncasso(TDati &dati, const Incasso &incasso);

} // namespace bookkeeping
