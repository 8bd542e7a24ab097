#pragma once

#include "platform/core/Money.h"

#include <QString>

#include <functional>

class QWidget;

namespace app {

// What the payment dialog "Stampa Scontrino" is given before a till receipt.
struct DatiPagamento {
    QString modello;              // MODELLI.Codice: its GestioneCassa shows the payment panel
    bool mostraPagamenti = false; // shows the panel whatever the model says
    bool abilitaSospeso = true;   // offers "Sospeso"
    int serieprima = 0;           // the FATTURE row that receives the split
    int codMastro = 0;            // the subject kind's ledger, for the subject's journal line
    QString segno;                // "A" or "D"
    Money totale;                 // the amount to pay
};

struct EsitoPagamento {
    bool confermato = false;
    bool analitico = false; // "Tipo &Analitico"
};

// The fiscal receipt of a document just registered.
struct DatiScontrino {
    QString modello;    // DocInt Documento
    int serieprima = 0; // TFDocumenti.SerieprimaRegistrata
    int codMastro = 0;  // MASTRI.Cod_Mas whose Fonte is the document's registry
    QString segno;      // "A", or "D" for a document whose causale is "Carico"
    bool pagamentoImmediato = false;
    Money utilizzoCrediti; // DocInt UtilizzoCrediti
};

// The till of the point-of-sale folder, which sets these in its Register...Forms(). While they
// are empty the document form reports that the fiscal receipt is not available.
struct Cassa {
    // The payment dialog, modal; its result once closed.
    static inline std::function<EsitoPagamento(QWidget *owner, const DatiPagamento &dati)> Pagamento;
    // The document receipt: the payment dialog, then the receipt on the workstation's till model.
    // A failure is thrown to the caller.
    static inline std::function<void(QWidget *owner, const DatiScontrino &dati)> ScontrinoDocumento;
    // The till receipt of a deposit on an order or commitment, on the workstation's till model
    // (models without a deposit receipt print nothing).
    static inline std::function<void(QWidget *owner, bool conferma, bool analitico, const Money &importo)>
        ScontrinoAcconto;
};

} // namespace app
