#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Database;
}

// The clean-up of the per-run working tables that forms leave in the workstation's local store.
namespace shell {

// The thirteen prefixes, in the order they are cleaned.
const QStringList &PrefissiTemporanei();

// The run number of a working table under a prefix: the upper-case name without any
// occurrence of the prefix or of ".DB", when what remains is a whole number above 0; else 0
// (the template itself, another prefix's table, any other table).
int NumeroTemporaneo(const QString &tableName, const QString &prefix);

// Tells whether a local table is in use (a form of this run still works on it).
using TableInUse = std::function<bool(const QString &tableName)>;

// Which local tables are in use, for the clean-up: forms that keep working tables register
// their live names through this hook (set once by the program entry). Without it nothing is
// taken as in use.
void SetLocalTableInUse(TableInUse inUse);
const TableInUse &LocalTableInUse();

struct CleanupProgress {
    int prefix = 0; // index of the prefix being cleaned
    QString prefixName;
    int file = 0; // tables of the prefix done, and their number
    int files = 0;
    QString table;
};

// Drops, prefix by prefix, the local tables named by a prefix and a run number, except those in
// use; a table that cannot be dropped is passed over. Returns the number of tables dropped.
int PuliziaLocale(db::Database &local, const TableInUse &inUse,
                  const std::function<void(const CleanupProgress &)> &progress = {});

} // namespace shell
