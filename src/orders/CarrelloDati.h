#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

class TDati;
class TFDocumenti;

namespace db {
class Database;
} // namespace db
namespace documents {
struct ConsegnaCarrello;
} // namespace documents

namespace orders {

// The order lines of one subject for one model, in the order the cart lists them (parameters
// SOGG, NOME, TIPO1); `condizione` is appended to the WHERE line.
QStringList SqlCarrello(const QString &condizione);

// Empties the local Carrello and copies into it the lines of every model of `carrello`, in
// order, in one local transaction. Returns the rows written.
int RiempiCarrello(TDati &dati, const documents::ConsegnaCarrello &carrello);

// The rows "&Consegna" delivers: the selected ones; with none selected, those with Consegnato
// above 0; with none of those either, all. `consegnato` holds each row's value, in list order;
// the result gives positions in that list.
QList<int> RigheDaConsegnare(const QList<int> &selezionate, const QList<double> &consegnato);

// Appends one cart row (Carrello's columns by name) to the document's lines, priced by the
// document as a new line; unless `ricalcola`, the order's prices and discounts replace that
// pricing (not for an article that moves details). A typed Consegnato different from the
// ordered quantity delivers one pack of it without free goods. The line keeps the order line
// in SerieOrd, which its registration settles.
void ConsegnaArticolo(TFDocumenti &documento, const QVariantHash &riga, bool ricalcola);

// "Segnala come 'Eliminato'" (eliminato true) and "Ripristina in Catalogo": the supplier-code
// row of the article and the cart row together. Returns false, changing nothing, when the
// code row is gone. Throws on failure having rolled back.
bool SegnaCatalogo(TDati &dati, int riga, int codiceArticolo, int codiceProdotto, bool eliminato);
// "Ripristina in Ordine": the order line is available again, and so is the cart row. Throws
// "Record magazzino non trovato!" when the line is gone.
void RipristinaOrdine(TDati &dati, int riga, int seriemag);

// Whether a local table can be ordered by the column: an index of it starts with the column.
bool Ordinabile(db::Database &local, const QString &tabella, const QString &colonna);

// The four totals of the cart's printout.
struct TotaliCarrello {
    double merceIE = 0, merceIC = 0, crediti = 0, differenza = 0;
};
TotaliCarrello Totali(db::Database &local, double crediti);

} // namespace orders
