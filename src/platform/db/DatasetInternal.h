#pragma once
// Helpers shared by the dataset's source files; not part of the data layer's interface.

#include "platform/db/Dataset.h"

#include <QSqlField>
#include <QSqlQuery>

#include <memory>

namespace db::detail {

QStringList SplitFields(const QString &fields);
FieldType TypeOf(const QSqlField &field);
bool IsIntegerType(FieldType type);
bool IsFloatType(FieldType type);
bool IsTextType(FieldType type);
// Delphi-style date masks ("dd/mm/yyyy hh:nn") in Qt's notation.
QString QtDateFormat(const QString &mask);
QString ItalianNumber(double value);
QVariant DecodeBlob(const QVariant &value, FieldType type);
// SQLite keeps dates as ISO text and booleans as integers; QtSql hands them back as they are
// stored, so values are brought to the field's type when a row is read.
QVariant FromSQLite(const QVariant &value, FieldType type);
// Field type and size from a column type declared in SQLite DDL ("VARCHAR(30)", "DOUBLE", ...).
FieldType TypeOfDeclared(const QString &declared, int &size);
bool SameValue(const QVariant &a, const QVariant &b);
// The type a field takes: the column's, or the declared one where it only says how a value of
// the column's kind is shown (FixedString for text, Currency for a float, AutoInc for an integer).
FieldType ShownAs(FieldType declared, FieldType column);
// Firebird: closes the statement's cursor on the server. Qt's driver closes it only when the
// statement runs again or is dropped, and until then the server keeps what the cursor holds (the
// sorted result of an ORDER BY in its temporary space, taken from every attachment's sorts).
void CloseServerCursor(const QSqlQuery &query);
// Lets a cursor go: its statement may be one the connection keeps prepared (Database::Browse), which
// runs again for the next reader only once finished.
inline void LetGo(std::unique_ptr<QSqlQuery> &cursor)
{
    if (cursor) {
        cursor->finish();
        CloseServerCursor(*cursor);
    }
    cursor.reset();
}

} // namespace db::detail
