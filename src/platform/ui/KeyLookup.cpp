#include "platform/ui/KeyLookup.h"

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

QList<KeyLookup::Row> KeyLookup::Read(Statement &statement, const QString &sql, const QVariant &value)
{
    const bool joined = m_database->InTransaction();
    std::optional<QSqlQuery> &query = joined ? statement.joined : statement.browsing;
    if (!query) {
        bool inTransaction = false;
        query = joined ? m_database->Prepare(sql) : m_database->PrepareBrowse(sql, inTransaction);
        query->setForwardOnly(true);
    }
    const int markers = int(sql.count(QLatin1Char('?')));
    for (int i = 0; i < markers; ++i)
        query->bindValue(i, value);
    if (!query->exec()) {
        const QString message = db::SqlErrorText(query->lastError());
        query.reset();
        throw db::Error(message);
    }
    QList<Row> rows;
    while (query->next())
        rows.append({query->value(0), query->value(1)});
    query->finish();
    return rows;
}

std::optional<KeyLookup::Row> KeyLookup::Find(const QVariant &key)
{
    if (key.isNull()) return std::nullopt;
    const bool firebird = m_database->GetEngine() == db::Engine::Firebird;
    const QString sql = QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %2 = ?%5")
                            .arg(firebird ? QStringLiteral("FIRST 1 ") : QString(), m_keyField, m_resultField,
                                 m_table, firebird ? QString() : QStringLiteral(" LIMIT 1"));
    const QList<Row> rows = Read(m_find, sql, key);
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
    const QString sql =
        QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %5 ORDER BY %2%6")
            .arg(firebird ? QStringLiteral("FIRST %1 ").arg(limit) : QString(), m_keyField, m_resultField,
                 m_table, condition, firebird ? QString() : QStringLiteral(" LIMIT %1").arg(limit));
    return Read(m_starting, sql, prefix);
}

} // namespace ui
