#pragma once

#include <QList>
#include <QString>

class TDati;

// The check of the key counters of the settings record against the highest keys in use.
namespace shell {

struct CounterCheckRow {
    QString label;  // "Registro", "Primanota", ...
    QString column; // the PUNTATORI column
    QString sql;    // the highest key in use, read as "valore"
};

// The eight counters in the order they are checked and shown.
const QList<CounterCheckRow> &CounterCheckRows();

struct CounterCheckResult {
    QString label;
    qint64 before = 0;  // the counter as it was (an empty counter reads 0)
    qint64 highest = 0; // the highest key in use (an empty table gives 0)
    qint64 after = 0;   // the counter as it is now
    bool ok = false;
};

// Checks the eight counters in one transaction of the System connection. A counter below the
// highest key is "KO" unless `correggi`, which raises it to that key; a counter above it is
// "OK" and is never lowered (lowering would hand out keys again). Any failure rolls back,
// leaves the settings row as it was and throws db::Error "Errore durante la verifica dei
// puntatori.".
QList<CounterCheckResult> VerificaPuntatori(TDati &dati, bool correggi);

// Opens the shared settings row and reads it again, unless a window is editing it: counters are
// taken on the System connection without touching the row loaded at start-up.
void RileggiPuntatori(TDati &dati);

} // namespace shell
