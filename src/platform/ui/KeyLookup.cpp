#include "platform/ui/KeyLookup.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

namespace ui {

KeyLookup::KeyLookup(db::Database *database, const QString &table, const QString &keyField,
                     const QString &resultField)
    : m_database(database), m_table(table), m_keyField(keyField), m_resultField(resultField)
{
}

KeyLookup::~KeyLookup() = default;

QList<KeyLookup::Row> KeyLookup::Read(db::Query &query, const QVariant &value)
{
    query.Close();
    query.ParamByName(QStringLiteral("v")).SetValue(value);
    query.Open();
    QList<Row> rows;
    for (; !query.Eof(); query.Next())
        rows.append({query.FieldAt(0).Value(), query.FieldAt(1).Value()});
    query.Close();
    return rows;
}

std::optional<KeyLookup::Row> KeyLookup::Find(const QVariant &key)
{
    if (key.isNull()) return std::nullopt;
    if (!m_find) {
        const bool firebird = m_database->GetEngine() == db::Engine::Firebird;
        m_find = std::make_unique<db::Query>(
            m_database, QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %2 = :v%5")
                            .arg(firebird ? QStringLiteral("FIRST 1 ") : QString(), m_keyField, m_resultField,
                                 m_table, firebird ? QString() : QStringLiteral(" LIMIT 1")));
    }
    const QList<Row> rows = Read(*m_find, key);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

QList<KeyLookup::Row> KeyLookup::Starting(const QString &prefix, int limit)
{
    if (!m_starting || m_startingLimit != limit) {
        const bool firebird = m_database->GetEngine() == db::Engine::Firebird;
        // SQLite has no STARTING WITH; comparing the leading characters keeps the prefix exact.
        const QString condition = firebird ? QStringLiteral("%1 STARTING WITH :v").arg(m_keyField)
                                           : QStringLiteral("SUBSTR(%1, 1, LENGTH(:v)) = :v").arg(m_keyField);
        m_starting = std::make_unique<db::Query>(
            m_database,
            QStringLiteral("SELECT %1%2, %3 FROM %4 WHERE %5 ORDER BY %2%6")
                .arg(firebird ? QStringLiteral("FIRST %1 ").arg(limit) : QString(), m_keyField, m_resultField,
                     m_table, condition, firebird ? QString() : QStringLiteral(" LIMIT %1").arg(limit)));
        m_startingLimit = limit;
    }
    return Read(*m_starting, prefix);
}

} // namespace ui
