#pragma once

#include <QList>
#include <QMetaObject>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace db {
class Database;
}

namespace ui {

// Reads one table by key on the server, for look-ups too large to read whole: the row of a key
// (`= ?`) and the first rows whose key starts with a typed prefix (`STARTING WITH ?`, which uses
// the key's index). Table and column names are the program's own; values are always bound.
// The two statements are prepared once and run again for each code, as a hand-written look-up
// would; they only read, and are dropped when the connection closes.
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
    QList<Row> Read(std::optional<QSqlQuery> &query, const QString &sql, const QVariant &value);
    void Drop();

    db::Database *m_database;
    QString m_table, m_keyField, m_resultField;
    std::optional<QSqlQuery> m_find, m_starting;
    int m_startingLimit = 0;
    QMetaObject::Connection m_closing;
};

} // namespace ui
