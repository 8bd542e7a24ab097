#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TDati;

namespace db {
class Query;
}

// Financing of an agent's customer documents: a financing party pays the selected due dates
// and repays the amount raised by a loading coefficient in monthly instalments.
namespace bookkeeping {

// The parameter row of a financing (amounts in the company currency).
struct ParametriFinanziamento {
    Money selezione;        // total of the selected due dates
    double coefficente = 0; // loading coefficient
    int pagamenti = 0;      // number of instalments
    QDate data;             // financing date
    double provvigione = 0; // agent's commission per cent
    bool fineMese = false;  // instalments fall on month ends
};

// What the parameter row works out.
struct Finanziamento {
    Money finanziamento; // coefficient x selection
    Money interessi;     // finanziamento - selection
    Money prima;         // each instalment, in the company currency's decimals
    Money ultima;        // the last one takes the rounding
    QDate inizio, fine;  // due dates of the first and the last instalment
};

// Due date of instalment n: the financing date n calendar months on (the day clipped to the
// month's length), or that month's last day.
QDate ScadenzaRata(const QDate &data, int n, bool fineMese);

// Instalments only when there is at least one.
Finanziamento CalcolaFinanziamento(TDati &dati, const ParametriFinanziamento &parametri);

// The agent's customer documents dated after `dal` and up to `al`, one row per due date that
// has no collection kind, amounts signed in the company currency: TIPODOC, DATADOC, NUMDOC,
// NOMINATIVO, TOTALE, CODICE, DOCUMENTO, SERIESCAD, PROTOCOLLO, SERIEPRIMA, RATA.
void ApriDocumentiAgente(db::Query &query, int agente, const QDate &dal, const QDate &al);

// A selected row of the document list.
struct DocumentoFinanziato {
    int codice = 0; // the customer
    QString tipoDoc;
    QString numDoc;
    QDate dataDoc;
    Money totale;
    int seriescad = 0;
    int protocollo = 0;
    int serieprima = 0;
    double rata = 0; // the due date's RATA as listed: the financing claims it at that amount
};

struct RichiestaFinanziamento {
    int agente = 0;
    int intestazione = 0; // the financing party, a customer
    QString tipoScadenza;
    QString dal, al; // the period as typed, for the descriptions
    ParametriFinanziamento parametri;
    QList<DocumentoFinanziato> documenti;
};

// The message that refuses a financing before anything is written; empty when it can go on.
QString ControllaFinanziamento(int intestazione, int selezionati);

using AvanzamentoFinanziamento = std::function<void(int)>;

// Registers the financing in one transaction of the main connection: the registration with its
// debit on the financing party, the income and a credit per document, the financing document
// with the agent's commission, the financed due dates and commissions removed, the instalments
// added. The due dates are claimed first: one another workstation financed, collected, changed
// or removed since the list was read throws db::ItemTaken naming its document, and no counter
// value is taken. A failure rolls everything back and throws. Returns the registration's
// PROTOCOLLO.
int RegistraFinanziamento(TDati &dati, const RichiestaFinanziamento &richiesta,
                          const AvanzamentoFinanziamento &avanza = {});

} // namespace bookkeeping
