#pragma once

#include <QList>
#include <QMetaObject>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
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
// would. Outside a transaction they read where datasets browse, in read-only transactions that
// cost the server no disk write; inside the editors' transaction they join it, so that they see
// what was posted there, and are prepared again for the next one. All are dropped when the
// connection closes.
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

    // Only the rows that meet a condition of the program's own over the table's columns
    // (`COD_MAS = ?`), its values bound after the key's; an empty condition reads every row.
    // New values run the same statements again; a new condition prepares them again.
    void SetCondition(const QString &condition, const QVariantList &values = {});

    std::optional<Row> Find(const QVariant &key);
    // At most `limit` rows in key order.
    QList<Row> Starting(const QString &prefix, int limit);

private:
    // One statement, prepared on demand where it is to run.
    struct Statement {
        std::optional<QSqlQuery> browsing, joined;
    };

    // Runs the statement with the key's value at each of its `keyMarkers` markers, then the
    // condition's values; at most `limit` rows. The SQL is asked for only to prepare.
    QList<Row> Read(Statement &statement, const std::function<QString()> &sql, const QVariant &value,
                    int keyMarkers, int limit);
    // " AND (condition)" when there is one.
    QString Where() const;
    void Drop();

    db::Database *m_database;
    QString m_table, m_keyField, m_resultField;
    QString m_condition;
    QVariantList m_conditionValues;
    Statement m_find, m_starting;
    int m_startingLimit = 0;
    QMetaObject::Connection m_closing, m_transactionEnded;
};

} // namespace ui
