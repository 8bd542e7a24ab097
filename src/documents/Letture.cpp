#include "documents/Letture.h"

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace documents {

namespace {

// The result's column names in upper case, read once for all its rows.
QStringList Nomi(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList nomi;
    nomi.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        nomi.append(record.fieldName(i).toUpper());
    return nomi;
}

QVariantHash Riga(const QSqlQuery &query, const QStringList &nomi)
{
    QVariantHash row;
    row.reserve(nomi.size());
    for (int i = 0; i < nomi.size(); ++i)
        row.insert(nomi.at(i), query.value(i));
    return row;
}

} // namespace

QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = database.Run(sql, params);
    const QStringList nomi = Nomi(query);
    QList<QVariantHash> rows;
    while (query.next())
        rows << Riga(query, nomi);
    return rows;
}

std::optional<QVariantHash> LeggiRiga(db::Database &database, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = database.Run(sql, params);
    if (query.record().count() == 0 || !query.next()) return std::nullopt;
    const QVariantHash riga = Riga(query, Nomi(query));
    // The statement, which the connection may keep prepared, is free for the next read.
    query.finish();
    return riga;
}

} // namespace documents
