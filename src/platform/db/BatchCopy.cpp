/*
 * Copies rows between datasets and creates tables shaped like an existing dataset. The copy pairs
 * fields by name once, then walks the source from its first row, appending and posting one
 * destination row for each. Table creation maps each data field to an SQL column type and sends a
 * single CREATE TABLE, with names and types but no keys, constraints or defaults. Neither starts a
 * transaction here, so undoing a partial copy is up to the caller.
 */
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

// Batch copy

int BatchAppend(Dataset &source, Table &destination)
{
    source.CheckBrowseMode();
    destination.Open();
    QList<QPair<Field *, Field *>> pairs;
    for (int i = 0; i < destination.FieldCount(); ++i) {
        Field &to = destination.FieldAt(i);
        if (to.Kind() != FieldKind::Data || to.ReadOnly()) continue;
        // A destination field with no namesake in the source is left out and gets no value here.
        if (Field *from = source.FindField(to.FieldName())) pairs << qMakePair(from, &to);
    }
    int copied = 0;
    DisabledControls quietSource(source);
    DisabledControls quietDestination(destination);
    try {
        for (source.First(); !source.Eof(); source.Next()) {
            destination.Append();
            for (const auto &pair : pairs)
                pair.second->SetValue(pair.first->Value());
            destination.Post();
            ++copied;
        }
    } catch (...) {
        // Only the row in progress is cancelled: a failure while filling the fifth row leaves four
        // posted.
        destination.Cancel();
        throw;
    }
    return copied;
}

namespace {

// The column type that holds a field's values on the given engine.
QString SqlTypeOf(const Field &field, bool firebird)
{
    switch (field.DataType()) {
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::LargeInt:
        return QStringLiteral("BIGINT");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case FieldType::Memo:
        return firebird ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("TEXT");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    default:
        // A size of 40 gives VARCHAR(40), a size of 0 gives VARCHAR(255).
        return QStringLiteral("VARCHAR(%1)").arg(field.Size() > 0 ? field.Size() : 255);
    }
}

} // namespace

void CreateTableLike(Database &database, const QString &tableName, Dataset &layout)
{
    const bool firebird = database.GetEngine() == Engine::Firebird;
    QStringList columns;
    for (int i = 0; i < layout.FieldCount(); ++i) {
        const Field &field = layout.FieldAt(i);
        if (field.Kind() != FieldKind::Data) continue;
        const QString type = SqlTypeOf(field, firebird);
        // Quoted names keep their case while Firebird folds unquoted ones to upper case, so codice
        // is stored as CODICE for unquoted SQL to find it.
        const QString name = firebird ? field.FieldName().toUpper() : field.FieldName();
        columns << QLatin1Char('"') + name + QStringLiteral("\" ") + type;
    }
    const QString table = firebird ? tableName.toUpper() : tableName;
    database.ExecSQL(
        QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, columns.join(QStringLiteral(", "))));
}

} // namespace db
