#include "documents/Letture.h"

#include "platform/db/Database.h"
#include "platform/db/StoreStatement.h"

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

// The rows of a read of the workstation's store on its own handle (see db::StoreStatement): the
// same values under the same names as through QtSql. None when that handle cannot run it; the
// read then runs through QtSql, which reports a failure in its own terms.
std::optional<QList<QVariantHash>> RigheLocali(db::Database &database, const QString &sql,
                                               const QVariantList &params)
{
    database.Open();
    const std::shared_ptr<db::StoreStatement> statement =
        db::StoreStatement::Prepare(database.Connection(), sql);
    if (!statement || !statement->Bind(params)) return std::nullopt;
    QStringList nomi;
    const int colonne = statement->ColumnCount();
    nomi.reserve(colonne);
    for (int i = 0; i < colonne; ++i)
        nomi.append(statement->ColumnName(i).toUpper());
    QList<QVariantHash> rows;
    for (;;) {
        const std::optional<bool> riga = statement->Step();
        if (!riga) return std::nullopt;
        if (!*riga) return rows;
        QVariantHash row;
        row.reserve(colonne);
        for (int i = 0; i < colonne; ++i)
            row.insert(nomi.at(i), statement->Value(i));
        rows << row;
    }
}

} // namespace

QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params)
{
    if (database.GetEngine() == db::Engine::SQLite)
        if (auto righe = RigheLocali(database, sql, params)) return *std::move(righe);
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
