#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QObject;

namespace db {
class Dataset;
class Query;
} // namespace db

namespace masterdata {

// One special sales condition (ECCEZIONI) of a customer or supplier.
struct Eccezione {
    int codRif = 0;   // supplier whose articles it covers, 0 = any
    int codRep = 0;   // department, 0 = any
    QVariant listino; // price list it is limited to; null = any
    double sconti[4] = {0, 0, 0, 0};
    double provv = 0; // agent commission, applied only when above 0
    QDate validita;   // last day; null = no end
};

// The condition that prices a document line: among the subject's rows for the article's supplier
// or for any supplier that hold on the document date and for the document's price list, the row
// for the supplier and department, else one for the department, else the supplier's row without
// department, else the first row without department. Nothing when none applies.
std::optional<Eccezione> ScegliEccezione(const QList<Eccezione> &righe, int fornitore, int reparto,
                                         int listino, const QDate &data);

// The rows of a subject ("Clienti" or "Fornitori") for a supplier or for any supplier, in key
// order, read on the main connection.
QList<Eccezione> LeggiEccezioni(const QString &archivio, int codCli, int fornitore);

// The editable rows of one subject on the main connection, open, with the new-row defaults of
// the editor (the subject, no supplier, no department, no discounts, no commission).
db::Query *ApriEccezioni(const QString &archivio, int codCli, QObject *parent);

// What the pop-up menu of the conditions editor offers, from the first row of the local scratch
// list Carrello (its NumDoc, null when the list is empty) and the rows selected in the grid.
struct VociAppunti {
    bool copia = false;
    bool incolla = false;
};
VociAppunti VociMenuAppunti(const QVariant &primoNumDoc, int righeSelezionate);
// NumDoc of the first row of Carrello, null when it is empty.
QVariant PrimoNumDocCarrello();

// "Copia": empties Carrello and writes one clipboard row (NumDoc -1) for each given row of the
// conditions dataset (positions as CurrentRow counts them). Commission and end date stay behind.
void CopiaEccezioni(db::Dataset &eccezioni, const QList<int> &righe);
// "Incolla": appends to the conditions dataset one row for the clipboard rows of Carrello,
// each posted with the dataset's new-row defaults, the supplier, department, discounts and list.
// Returns the rows pasted.
int IncollaEccezioni(db::Dataset &eccezioni);

} // namespace masterdata
