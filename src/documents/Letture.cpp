#include "documents/Letture.h"

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace documents {

namespace {

QVariantHash Riga(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QVariantHash row;
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i).toUpper(), query.value(i));
    return row;
}

} // namespace

QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = database.Run(sql, params);
    QList<QVariantHash> rows;
    while (query.next())
        rows << Riga(query);
    return rows;
}

std::optional<QVariantHash> LeggiRiga(db::Database &database, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = database.Run(sql, params);
    if (query.record().count() == 0 || !query.next()) return std::nullopt;
    return Riga(query);
}

} // namespace documents
