#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantHash>

#include <optional>

namespace db {
class Database;
} // namespace db

namespace documents {

// Rows of a statement as column → value, the column names upper-case.
QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params);
// The same with only the columns named in `colonne` (upper case): a row of a wide table costs
// only what its reader uses.
QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params,
                               const QSet<QString> &colonne);
// Rows as values by position, with the positions of their columns by upper-case name: the names
// are resolved once for all the rows instead of stored with each.

// A column named in the program's text (a string literal, in any case): where it stands among
// the columns read is looked up once for all the rows, by the literal's address.
struct NomeColonna {
    const char *testo;
    consteval NomeColonna(const char *letterale) : testo(letterale) {}
};

struct RigheLette {
    QHash<QString, int> colonne;
    QList<QVariantList> righe;
    QSet<QString> scelte; // the columns asked for (shared with the caller's set)
    // The value of a column of a row; null for a column asked for that the table does not have.
    // A column never asked for is a reader's slip, which would read as an empty value: refused.
    QVariant Valore(const QVariantList &riga, const QString &colonna) const
    {
        const int posizione = Posizione(colonna);
        return posizione < 0 ? QVariant() : riga.at(posizione);
    }
    QVariant Valore(const QVariantList &riga, NomeColonna colonna) const
    {
        const auto trovata = m_perNome.constFind(colonna.testo);
        const int posizione = trovata != m_perNome.cend() ? *trovata : Posizione(colonna);
        return posizione < 0 ? QVariant() : riga.at(posizione);
    }
    // Where a column stands in each row; -1 for a column asked for that the table does not have.
    int Posizione(const QString &colonna) const;

private:
    int Posizione(NomeColonna colonna) const;
    [[noreturn]] static void NonScelta(const QString &colonna);
    mutable QHash<const char *, int> m_perNome;
};
// Only the columns named in `scelte` (upper case).
RigheLette LeggiValori(db::Database &database, const QString &sql, const QVariantList &params,
                       const QSet<QString> &scelte);
// The first row only: an executed procedure gives its one row again and again to a reader
// that keeps asking. None when the statement gives no row.
std::optional<QVariantHash> LeggiRiga(db::Database &database, const QString &sql, const QVariantList &params);

} // namespace documents
