#pragma once

#include <QList>
#include <QString>
#include <QVariantHash>

#include <functional>

class TDati;
class TFDocumenti;

namespace db {
class Database;
}

// The negative-stock scan and the per-deposit survey into the local Carrello, and the document
// lines they deliver. No widgets: the scan window and the tests drive it.
namespace warehouse {

// Reports the articles examined and the rows listed so far.
using AvanzamentoRilevazione = std::function<void(int esaminati, int elencati)>;

// Empties Carrello and lists every article whose stock (TDati::Giacenza) is below zero, in
// Id_Art order. Returns the rows listed.
int RilevaNegativi(TDati &dati, const AvanzamentoRilevazione &avanzamento = {});

// Empties Carrello and lists the articles in stock in one deposit (TDati::GiacMagaz), with their
// package in Consegnato, at most `massimo` of them. Returns the rows listed.
int RilevaDeposito(TDati &dati, int deposito, int massimo, const AvanzamentoRilevazione &avanzamento = {});

// The rows "&Consegna" delivers: the selected ones, else those whose Consegnato is above 0.
// Positions in list order.
QList<int> RigheDaConsegnare(const QList<int> &selezionate, const QList<double> &consegnato);

// The quantity of the line a row delivers. "Documenti": the count less the stock (a row without
// a count brings the stock back to zero); "Giacenze": the stock.
double QuantitaConsegna(const QString &modalita, double consegnato, double quantita);

// Appends one line for a Carrello row (its columns by name) to the document and posts it; no
// pricing is applied. "Giacenze" also sets the last purchase cost and the deposit.
void ConsegnaArticolo(TFDocumenti &documento, const QVariantHash &riga, const QString &modalita,
                      int deposito);

// Whether a title click can order Carrello by the column: one of its indexes leads with it.
bool OrdinabileCarrello(db::Database &local, const QString &colonna);

} // namespace warehouse
