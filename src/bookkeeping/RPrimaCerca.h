#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace db {
class Database;
class Dataset;
} // namespace db

// The journal search without its window: the condition built from the search fields, with the
// value typed by the user bound as a parameter of its own type, and the names of ledgers and
// sub-accounts that its grid, its report and the journal templates show.
namespace bookkeeping {

enum class CampoRicerca { DataRegistrazione, Protocollo, Importo };
enum class CondizioneRicerca { Uguale, Minore, Maggiore, Diverso };

inline const QString ValoreNonValido = QStringLiteral("Valore da cercare non valido!");

// The value typed for a search field does not convert to the field's type.
class ValoreRicercaError : public std::runtime_error {
public:
    ValoreRicercaError() : std::runtime_error(ValoreNonValido.toStdString()) {}
};

struct RicercaPrimanota {
    QString condizione; // appended to "where p.protocollo=r.protocollo": " and <expr> <op> :valore" and the
                        // ordering
    QVariant valore;    // bound to :valore; null when there is no condition
};

// The three SQL lines before the condition.
QStringList SqlRicercaPrimanota();
// An empty (or blank) value: no condition and no ordering. Otherwise one comparison of the
// field with the value converted to its type: "Data Registrazione" a date (dd/mm/yy or
// dd/mm/yyyy), "Protocollo" an integer, "Importo" a number with "," or "." as decimal point,
// compared in cents; then " ORDER BY " the chosen order ("datareg", "generale", "importo").
// Throws ValoreRicercaError when the value does not convert.
RicercaPrimanota CostruisciRicerca(CampoRicerca campo, CondizioneRicerca condizione, CampoRicerca ordine,
                                   const QString &valore);

// Ledger and sub-account names by the ledger's source (MASTRI.FONTE), read once each.
class NomiConti {
public:
    explicit NomiConti(db::Database &database);
    QString Fonte(int codMas);
    QString Conto(int codMas); // MASTRI.DES_MAS
    // By the ledger's source: the customer's, supplier's or agent's name, or the sub-account.
    QString Partita(int codMas, int codSub);
    // Fills the calculated "Conto" and "Partita" of the row from its COD_MAS and COD_SUB.
    void Calcola(db::Dataset &ds);

private:
    db::Database &m_database;
    QHash<int, QStringList> m_mastri; // DES_MAS, FONTE
    QHash<QString, QString> m_partite;
};

} // namespace bookkeeping
