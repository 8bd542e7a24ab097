#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class TDati;
class TRepRic;

namespace orders {

// A deposit on an order or commitment document.
struct Acconto {
    int serieprima = 0;      // the order or commitment (FATTURE.Serieprima)
    bool impegnativo = true; // a customer's commitment, else a supplier order
    int codSub = 0;          // the subject
    Money importo;           // taken as its absolute value
    QDate oggi;
};
// What a deposit wrote and what follows it.
struct EsitoAcconto {
    int protocollo = 0, serieprima = 0, cassa = 0;
    QString descrizione;          // "Acc. s/..."
    QString segno;                // of the subject's line
    bool gestioneCassa = false;   // the model wants the payment dialog (a FATTURE row was written)
    bool stampaScontrino = false; // the model's StampaScontrino
    QString tipoDoc, dataDoc;
    int numDoc = 0;
    QString modello;   // MODELLI.Codice of the document kind
    int codMastro = 0; // the subject's ledger
};
// Books the deposit: REGISTRO, the subject's journal line, the "Acconto" header when the model
// keeps the till, the credit instalment and the cash line, in one transaction of the main
// connection (any pending one discarded first). Counters are taken on their own, so a failure
// leaves gaps; it throws having rolled the rows back.
EsitoAcconto RegistraAcconto(TDati &dati, const Acconto &acconto);

// Refunds `importo` (company currency, absolute value) of the customer's credit on the date:
// consumes the credit instalments by due date, then key (converted through their currency),
// and writes REGISTRO, the customer's line, the "Rimborso" header under BloccoChiusura, an
// instalment for what found no credit, and the cash line, in one transaction. Throws
// "Importo non valido!" for a zero amount without writing anything, else on failure having
// rolled everything back.
// What the paper receipt of a deposit names, as the request form shows it.
struct DatiRicevuta {
    QString nominativo; // the subject's displayed name
    QString quantita;   // the quantity as typed
    QString articolo;   // the article's description
    QString idFor;      // LISTFOR.Id_For
    QString annotazioni;
};
// The two memo lines of the receipt of the deposit `e` of `importo`.
QStringList RigheRicevuta(const EsitoAcconto &e, const Money &importo, const DatiRicevuta &r);

// Where the filled receipt goes: previewed with `anteprima`, else printed. Empty: the
// program's preview and printer; tests set it.
struct Ricevute {
    static inline std::function<void(TRepRic &ricevuta, bool anteprima)> Uscita;
};

// A deposit from the request form `owner`: books it (RegistraAcconto), then, once committed,
// the payment dialog when the model keeps the till, the till receipt when the model or the
// dialog asks for it, and the paper receipt (89) when the user wants it. Returns false, having
// warned and booked nothing, when the booking fails; a failure after the booking is reported
// as a print failure and the deposit stays.
bool VersaAcconto(TDati &dati, QWidget *owner, const Acconto &acconto, const DatiRicevuta &ricevuta);

// The refund of a customer's credits, oldest due date first, in one transaction. A credit
// another workstation refunded or used since it was read throws db::ItemTaken naming its due
// date, with nothing written and no number taken.
// `mostrato`, when given, is the customer's credit as the refund window showed it: a credit
// another workstation has changed since is refused by the customer's name, nothing written.
struct CreditoMostrato {
    QString nome;
    Money credito;
};
void RegistraRimborso(TDati &dati, int codMas, int codSub, Money importo, const QDate &data,
                      bool bloccoChiusura, const std::optional<CreditoMostrato> &mostrato = std::nullopt);

} // namespace orders
