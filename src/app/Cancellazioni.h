#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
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
    Rifiuta,     // the deletion is refused while such a row exists, naming what holds it
    Porta,       // the rows are deleted with it
    Azzera,      // the column is cleared (NULL) in those rows
    AltraChiave, // the column goes by the same name but names another table's key
    Storico      // a record of what was: it keeps the number when the row goes, and its readers
                 // look the row up and do without it
};

// Where the values a reference names come from when they are not the deleted row's key itself:
// `colonna` of the rows of `tabella` whose `chiave` is that key (a unit's own code, the documents
// and journal lines of a registration).
struct Fonte {
    QString tabella;
    QString colonna;
    QString chiave; // ';' between the columns of a key of several
};

struct Riferimento {
    QString tabella; // the table whose rows name the key
    QString colonna; // the column that holds the key; ';' between the columns of a key of several
    Azione azione;
    // Restricts the rows, where the column names the key only in some of them (the journal's
    // sub-account column names a customer only under a customers' ledger). A clause chosen here,
    // never typed; empty: every row.
    QString condizione;
    QString descrizione; // what holds the key, as the refusal names it ("movimenti di primanota")
    QString messaggio;   // a refusal of its own, where the system words one
    // Empty: the column holds the deleted row's key. Otherwise the column holds one of the
    // values these give.
    std::vector<Fonte> fonti = {};
    // What Azzera writes, when "none" is not NULL ("0").
    QString vuoto = {};
    // A column naming each row that holds the key, for the refusal to list them ("NOME": the
    // profiles by name).
    QString nomeRighe = {};
};

struct Cancellabile {
    QString tabella;  // the table a window deletes from
    QString chiave;   // its key column; ';' between the columns of a key of several
    QString nome;     // the row as a refusal names it ("il sottoconto")
    QStringList nomi; // the names the key goes by in other tables' columns
    std::vector<Riferimento> riferimenti;
    // Uses held outside the company's tables (the settings of the workstation in use), each as
    // the refusal names it; none: empty.
    std::function<QStringList(const QVariantList &chiave)> altriUsi = {};
};

const std::vector<Cancellabile> &Mappa();

// Tables a window deletes rows from that no other row names by key (a document's or a template's
// lines, rows whose window has its own rule), each with why.
struct Foglia {
    QString tabella;
    QString motivo;
};
const std::vector<Foglia> &Foglie();
const Cancellabile *Trova(const QString &tabella);

// The key columns of a row of the map, and of a reference.
QStringList Colonne(const QString &chiave);

// Refused references with rows, in the map's order (empty: the deletion may go on). `chiave`
// holds one value per key column.
QStringList Impedimenti(db::Database &database, const Cancellabile &voce, const QVariantList &chiave);
// The refusal's text for those references.
QString MessaggioRifiuto(const Cancellabile &voce, db::Database &database, const QVariantList &chiave);
inline QStringList Impedimenti(db::Database &database, const Cancellabile &voce, const QVariant &chiave)
{
    return Impedimenti(database, voce, QVariantList{chiave});
}
inline QString MessaggioRifiuto(const Cancellabile &voce, db::Database &database, const QVariant &chiave)
{
    return MessaggioRifiuto(voce, database, QVariantList{chiave});
}

// Applies the map to the row of `tabella` with `chiave` before it is deleted, inside the caller's
// transaction: throws db::Error with the refusal when a refusing reference has rows; otherwise
// deletes what is taken along and clears what is cleared. The row itself is left to the caller.
void PrimaDiEliminare(db::Database &database, const QString &tabella, const QVariantList &chiave);
inline void PrimaDiEliminare(db::Database &database, const QString &tabella, const QVariant &chiave)
{
    PrimaDiEliminare(database, tabella, QVariantList{chiave});
}

// Makes every deletion of a row of a mapped table through a dataset follow the map, whatever
// handlers the dataset has: a refusal is shown as a warning and stops the deletion; otherwise
// what the map takes along or clears goes in the deletion's transaction. Set once per process
// by the data module; calling it again changes nothing.
void InstallaRegola();

// The rows that name a row of the map that is not there, one query per reference: a SELECT of
// the referencing rows' columns (the reference's and the table's key), no parameters. Empty for
// a reference to another key.
QString RigheOrfane(db::Database &database, const Cancellabile &voce, const Riferimento &riferimento);

} // namespace app::cancellazioni
