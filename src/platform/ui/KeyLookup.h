#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace db {
class Database;
class Query;
} // namespace db

namespace ui {

// Reads one table by key on the server, for look-ups too large to read whole: the row of a key
// (`= ?`) and the first rows whose key starts with a typed prefix (`STARTING WITH ?`, which uses
// the key's index). Table and column names are the program's own; values are always bound.
class KeyLookup {
public:
    struct Row {
        QVariant key;
        QVariant result;
    };

    KeyLookup(db::Database *database, const QString &table, const QString &keyField,
              const QString &resultField);
    ~KeyLookup();
    KeyLookup(const KeyLookup &) = delete;
    KeyLookup &operator=(const KeyLookup &) = delete;

    const QString &Table() const { return m_table; }
    const QString &KeyField() const { return m_keyField; }
    const QString &ResultField() const { return m_resultField; }

    std::optional<Row> Find(const QVariant &key);
    // At most `limit` rows in key order.
    QList<Row> Starting(const QString &prefix, int limit);

private:
    QList<Row> Read(db::Query &query, const QVariant &value);

    db::Database *m_database;
    QString m_table, m_keyField, m_resultField;
    std::unique_ptr<db::Query> m_find, m_starting;
    int m_startingLimit = 0;
};

} // namespace ui
