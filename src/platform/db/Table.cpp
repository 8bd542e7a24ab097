#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetInternal.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringDecoder>

#include <cmath>

namespace db {

using namespace detail;

// Table

Table::Table(Database *database, const QString &tableName, QObject *parent)
    : Dataset(database, parent), m_tableName(tableName)
{
}

void Table::SetTableName(const QString &name)
{
    Close();
    m_tableName = name;
}

void Table::SetIndexFieldNames(const QString &fields)
{
    m_indexFields = fields;
    if (!Active()) return;
    OrderChanged();
    Refresh();
}

void Table::SetIndexName(const QString &indexName)
{
    SetIndexFieldNames(GetDatabase()->IndexFields(m_tableName, indexName).join(QLatin1Char(';')));
}

void Table::SetMasterFields(Dataset *master, const QString &masterFields)
{
    // With no index set, the detail's fields are named as the master's.
    const QStringList index = SplitFields(m_indexFields);
    const QStringList masters = SplitFields(masterFields);
    SetMasterSource(master, masterFields,
                    index.isEmpty() ? masterFields : index.mid(0, masters.size()).join(QLatin1Char(';')));
}

bool Table::Exists()
{
    return GetDatabase()->TableExists(m_tableName);
}

QString Table::SelectSql() const
{
    QString sql = QStringLiteral("SELECT * FROM ") + QuotedName(m_tableName);
    QVariantList unused;
    const QString conditions = MasterConditions(unused);
    if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions;
    const QStringList order = OrderFields();
    if (!order.isEmpty()) {
        QStringList quoted;
        for (const QString &name : order)
            quoted << QuotedName(name);
        sql += QStringLiteral(" ORDER BY ") + quoted.join(QStringLiteral(", "));
    }
    return sql;
}

QStringList Table::OrderFields() const
{
    const QStringList order = SplitFields(m_indexFields);
    return order.isEmpty() ? GetDatabase()->PrimaryKey(m_tableName) : order;
}

// The table's own SELECT with the conditions added, so that the server can use its indexes. A
// search on the whole key is read through the key's index alone: an order would make the server
// walk the index in that order instead of going to the one row.
QString Table::SearchSql(const QString &conditions, bool unique, QVariantList &params) const
{
    MasterConditions(params);
    QString sql = SelectSql();
    const bool firebird = GetDatabase()->GetEngine() == Engine::Firebird;
    qsizetype orderAt = sql.indexOf(QLatin1String(" ORDER BY "));
    if (orderAt < 0) orderAt = sql.size();
    const bool hasWhere = sql.left(orderAt).contains(QLatin1String(" WHERE "));
    if (unique) sql.truncate(orderAt);
    sql.insert(orderAt, (hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + conditions);
    if (unique) return sql;
    if (firebird) return sql.replace(0, 7, QStringLiteral("SELECT FIRST 1 "));
    return sql + QStringLiteral(" LIMIT 1");
}

QVariantList Table::SelectParams() const
{
    QVariantList params;
    MasterConditions(params);
    return params;
}

} // namespace db
