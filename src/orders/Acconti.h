#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>

class TDati;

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
void RegistraRimborso(TDati &dati, int codMas, int codSub, Money importo, const QDate &data,
                      bool bloccoChiusura);

} // namespace orders
