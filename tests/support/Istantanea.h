#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace test {

// A company's data table by table: the rows of each table and a checksum of all of them, taken
// whatever order the rows are stored in. Two snapshots equal when every table holds the same rows.
struct TabellaIstantanea {
    int righe = 0;
    QByteArray somma;
    bool operator==(const TabellaIstantanea &) const = default;
};
using Istantanea = QMap<QString, TabellaIstantanea>;

// Columns left out of a snapshot, by table (names as the database has them, in capitals).
using ColonneEscluse = QMap<QString, QStringList>;

// Every user table of the database (views left out), read on its own read-only transaction,
// without the columns `escluse` names.
Istantanea Fotografa(db::Database &database, const ColonneEscluse &escluse = {});

// The tables that differ between two snapshots, each as "NAME: rows before -> rows after"
// (a table that only one has counts as 0 rows in the other); empty when they are equal.
QStringList TabelleDiverse(const Istantanea &prima, const Istantanea &dopo);

} // namespace test
