#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace db {
class Database;
class Dataset;
class Query;
} // namespace db

// Bank batches of customers' receipts and bills: a batch exists only as values of its due dates
// in SCADENZE (DISTINTA, BANCA, DATAPRESENTAZIONE); no other table is written.
namespace bookkeeping {

// The triple that identifies a presented batch: the same number may be used again on another
// day or for another bank account.
struct Distinta {
    int numero = 0;
    int banca = 0; // the portfolio sub-account
    QDate data;    // presentation date
    // As the list of batches showed it: its kind, count of due dates and amount.
    QString tipo;
    int appunti = 0;
    Money importo;
};

// The batch on which the list of batches (ApriDistinte) stands, as it shows it.
Distinta DistintaInLista(db::Dataset &lista);

// The batch number typed: a whole number, else 0.
int NumeroDistinta(const QString &testo);

// The message that refuses a batch before anything is written (number, then account, then
// selection); empty when it can be registered.
QString ControllaDistinta(int numero, int banca, int selezionati);

// Due dates waiting for presentation (DISTINTA 0) of one kind on the customers' group, with the
// customer's name and the amount in the company currency: SERIESCAD, SCADENZA, NOMINATIVO,
// IMPORTO, NOTE, and RATA as stored, by due date and amount.
void ApriAppunti(db::Query &query, int mastroClienti, const QString &tipo);
// Presented batches of one portfolio account (every account when 0), with their amount in the
// company currency and their count: DATAPRESENTAZIONE, DISTINTA, RAPPORTO, TIPOSCADENZA,
// BANCA, IMPORTO, APPUNTI.
void ApriDistinte(db::Query &query, int banca);
// Sum of an amount column over every row of an open list.
Money TotaleLista(db::Dataset &lista, const QString &campo);

// A due date as the list of those waiting showed it: a batch or an exclusion takes it only while
// it still stands so.
struct Appunto {
    int seriescad = 0;
    QString tipo; // the kind listed
    QDate scadenza;
    double rata = 0; // RATA as stored
    QString nome;    // how a refusal names it: "del 01/04/2026 di Bianchi Mario"
};
// The due date on row `riga` of a list opened by ApriAppunti for kind `tipo`.
Appunto AppuntoInLista(db::Dataset &lista, int riga, const QString &tipo);

// Called with the count of rows done so far.
using Avanzamento = std::function<void(int)>;

// Puts the due dates into the batch in one transaction of the main connection. Each must still
// wait for presentation as the list showed it (kind, due date, amount): one another workstation
// presented, changed, took out of the flow or removed meanwhile throws db::ItemTaken naming it,
// and nothing is presented. Returns the due dates changed. A failure rolls everything back and
// throws.
int RegistraDistinta(db::Database &main, const Distinta &distinta, const QList<Appunto> &appunti,
                     const Avanzamento &avanza = {});
// Takes a due date out of the presentation flow (kind and batch cleared), only as the list showed
// it: otherwise db::ItemTaken naming it, and nothing is written.
void EscludiAppunto(db::Database &main, const Appunto &appunto);
// Every due date of the batch goes back to waiting for presentation, only while the batch holds
// the due dates the list showed (their kind, count and amount): otherwise db::ItemTaken naming
// the batch, and nothing is written. Returns their count.
int CancellaDistinta(db::Database &main, const Distinta &distinta, const Avanzamento &avanza = {});

} // namespace bookkeeping
