#include "platform/ui/KeyLookup.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlError>

namespace ui {

KeyLookup::KeyLookup(db::Database *database, const QString &table, const QString &keyField,
                     const QString &resultField)
    : m_database(database), m_table(table), m_keyField(keyField), m_resultField(resultField)
{
    m_closing = QObject::connect(database, &db::Database::AboutToClose, [this] { Drop(); });
    // A statement prepared inside a transaction belongs to it.
    m_transactionEnded = QObject::connect(database, &db::Database::TransactionEnded, [this] {
        m_find.joined.reset();
        m_starting.joined.reset();
    });
}

KeyLookup::~KeyLookup()
{
    QObject::disconnect(m_closing);
    QObject::disconnect(m_transactionEnded);
}

void KeyLookup::Drop()
{
    m_find = {};
    m_starting = {};
}

void KeyLookup::SetCondition(const QString &condition, const QVariantList &values)
{
    if (condition != m_condition) Drop();
    m_condition = condition;
    m_conditionValues = condition.isEmpty() ? QVariantList() : values;
}

QString KeyLookup::Where() const
{
    return m_condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(m_condition);
}

QList<KeyLookup::Row> KeyLookup::Read(Statement &statement, const std::function<QString()> &sql,
                                      const QVariant &value, int keyMarkers, int limit)
{
    const bool joined = m_database->InTransaction();
    std::optional<QSqlQuery> &query = joined ? statement.joined : statement.browsing;
    if (!query) {
        bool inTransaction = false;
        query = joined ? m_database->Prepare(sql()) : m_database->PrepareBrowse(sql(), inTransaction);
        query->setForwardOnly(true);
    }
    for (int i = 0; i < keyMarkers; ++i)
        query->bindValue(i, value);
    for (int i = 0; i < m_conditionValues.size(); ++i)
        query->bindValue(keyMarkers + i, m_conditionValues.at(i));
    QList<Row> rows;
    try {
        if (!query->exec()) throw db::ServerError(query->lastError());
        // The rows wanted, and no fetch more: the statement asks for no more than that anyway.
        while (rows.size() < limit && db::Avanti(*query))
            rows.append({query->value(0), query->value(1)});
    } catch (const db::Error &error) {
        query.reset();
        // A value longer than its column (the server refuses it as it runs or fetches) can be no
        // row's: nothing is found, as for any other code that does not exist.
        if (error.Fault() == db::ServerFault::TooLong) return {};
        throw;
    }
    query->finish();
    return rows;
}

std::optional<KeyLookup::Row> KeyLookup::Find(const QVariant &key)
{
    if (key.isNull()) return std::nullopt;
    const auto sql = [this] {
        const bool firebird = m_database->GetEngine() == db::Engine::Firebird;
        return QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %2 = ?%5%6")
            .arg(firebird ? QStringLiteral("FIRST 1 ") : QString(), m_keyField, m_resultField, m_table,
                 Where(), firebird ? QString() : QStringLiteral(" LIMIT 1"));
    };
    const QList<Row> rows = Read(m_find, sql, key, 1, 1);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

QList<KeyLookup::Row> KeyLookup::Starting(const QString &prefix, int limit)
{
    if (m_startingLimit != limit) m_starting = {};
    m_startingLimit = limit;
    const bool firebird = m_database->GetEngine() == db::Engine::Firebird;
    // SQLite has no STARTING WITH; comparing the leading characters keeps the prefix exact.
    const QString condition = firebird ? QStringLiteral("%1 STARTING WITH ?").arg(m_keyField)
                                       : QStringLiteral("SUBSTR(%1, 1, LENGTH(?)) = ?").arg(m_keyField);
    const auto sql = [&] {
        return QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %5%6 ORDER BY %2%7")
            .arg(firebird ? QStringLiteral("FIRST %1 ").arg(limit) : QString(), m_keyField, m_resultField,
                 m_table, condition, Where(), firebird ? QString() : QStringLiteral(" LIMIT %1").arg(limit));
    };
    // A null text would be bound as NULL, which nothing starts with; the empty one lists all.
    return Read(m_starting, sql, prefix.isNull() ? QStringLiteral("") : prefix, firebird ? 1 : 2, limit);
}

} // namespace ui
