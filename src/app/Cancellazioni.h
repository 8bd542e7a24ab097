#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {
class Database;
class Dataset;
} // namespace db

// What deleting a row of a table does to every row of the company that names it: the one map the
// windows' deletions read, and that the schema is checked against. A column "names" a deletable
// table's key when its name is one of the names that table's key goes by elsewhere (`nomi`); every
// such column of the schema is in a row of the map, as a reference or as the name of something else.
namespace app::cancellazioni {

extern const QString kMovimentazioni;    // a customer's or supplier's journal lines
extern const QString kMovimentiAgente;   // an agent's journal lines, commissions or documents
extern const QString kMovimentiArticolo; // an article's or a code's stock movements

enum class Azione {
    Rifiuta,    // the deletion is refused while such a row exists, naming what holds it
    Porta,      // the rows are deleted with it
    Azzera,     // the column is cleared (NULL) in those rows
    AltraChiave // the column goes by the same name but names another table's key
};

struct Riferimento {
    QString tabella; // the table whose rows name the key
    QString colonna; // the column that holds the key
    Azione azione;
    // Restricts the rows, where the column names the key only in some of them (the journal's
    // sub-account column names a customer only under a customers' ledger). A clause chosen here,
    // never typed; empty: every row.
    QString condizione;
    QString descrizione; // what holds the key, as the refusal names it ("movimenti di primanota")
    QString messaggio;   // a refusal of its own, where the system words one
};

struct Cancellabile {
    QString tabella;  // the table a window deletes from
    QString chiave;   // its key column, one value
    QString nome;     // the row as a refusal names it ("il sottoconto")
    QStringList nomi; // the names the key goes by in other tables' columns
    std::vector<Riferimento> riferimenti;
};

const std::vector<Cancellabile> &Mappa();

// Tables a window deletes rows from that no other row names by key (a document's or a template's
// lines, rows of a key of several columns whose window has its own rule), each with why.
struct Foglia {
    QString tabella;
    QString motivo;
};
const std::vector<Foglia> &Foglie();
const Cancellabile *Trova(const QString &tabella);

// Refused references with rows, in the map's order (empty: the deletion may go on).
QStringList Impedimenti(db::Database &database, const Cancellabile &voce, const QVariant &chiave);
// The refusal's text for those references.
QString MessaggioRifiuto(const Cancellabile &voce, db::Database &database, const QVariant &chiave);

// Applies the map to the row of `tabella` with `chiave` before it is deleted, inside the caller's
// transaction: throws db::Error with the refusal when a refusing reference has rows; otherwise
// deletes what is taken along and clears what is cleared. The row itself is left to the caller.
void PrimaDiEliminare(db::Database &database, const QString &tabella, const QVariant &chiave);

// Makes the deletions of `righe`, rows of the map's `tabella`, follow the map: a refusal is shown
// as a warning and stops the deletion; otherwise what the map takes along or clears goes in the
// deletion's transaction. A table not in the map is left as it is.
void InstallaControllo(db::Dataset &righe, const QString &tabella);

} // namespace app::cancellazioni
