#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace db {
class Database;
}

namespace exchange {

// The statements of one transaction, each prepared once: the driver ties a prepared statement to
// the transaction it was prepared in, so a set lives no longer than its transaction.
class Preparate {
public:
    explicit Preparate(db::Database &database) : m_database(database) {}
    // Runs the statement with the values bound in order; throws db::Error on failure.
    QSqlQuery &Esegui(const QString &sql, const QVariantList &valori);
    // The first column of the first row, or null.
    QVariant Valore(const QString &sql, const QVariantList &valori);
    db::Database &Database() { return m_database; }

private:
    db::Database &m_database;
    QHash<QString, QSqlQuery> m_istruzioni;
};

} // namespace exchange
