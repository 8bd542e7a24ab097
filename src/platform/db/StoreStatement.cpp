/*
 * Runs a read-only query through SQLite's C interface on the handle that a QtSql connection
 * already holds; the handle is borrowed, while the compiled statement belongs to the object. A run
 * is Bind, then Step for as long as it returns true, with Value reading the row that Step last
 * reached. A run left before its end needs Reset, and the same statement can then be bound and run
 * again.
 */
#include "platform/db/StoreStatement.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace db {

std::shared_ptr<StoreStatement> StoreStatement::Prepare(const QSqlDatabase &connection, const QString &sql)
{
    if (!connection.isOpen() || !connection.driver()) return nullptr;
    const QVariant handle = connection.driver()->handle();
    // The cast below reads the variant's storage as a sqlite3 pointer, so the type name has to
    // match first; another driver's handle would be misread.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    sqlite3 *database = *static_cast<sqlite3 *const *>(handle.constData());
    if (!database) return nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare16_v2(database, sql.constData(), int(sql.size() * sizeof(QChar)), &statement,
                             nullptr) != SQLITE_OK ||
        !statement) {
        // Empty or comment-only text prepares without an error but yields no statement, so it ends
        // here too; finalizing a null pointer does nothing.
        sqlite3_finalize(statement);
        return nullptr;
    }
    // Only reads: a caller runs a failed read again through QtSql, which must not write twice.
    if (!sqlite3_stmt_readonly(statement)) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return std::shared_ptr<StoreStatement>(new StoreStatement(statement));
}

StoreStatement::~StoreStatement()
{
    sqlite3_finalize(m_statement);
}

bool StoreStatement::Bind(const QVariantList &params)
{
    // SQLite refuses new bindings while a run is in progress, so the previous one is ended first.
    sqlite3_reset(m_statement);
    if (sqlite3_bind_parameter_count(m_statement) != params.size()) return false;
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        int result = SQLITE_OK;
        // A null, and a null string, bind as NULL (as QtSql binds them).
        if (value.isNull() || (value.typeId() == QMetaType::QString &&
                               static_cast<const QString *>(value.constData())->isNull())) {
            result = sqlite3_bind_null(m_statement, i + 1);
        } else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::Bool:
                result = sqlite3_bind_int(m_statement, i + 1, value.toInt());
                break;
            case QMetaType::Double:
                result = sqlite3_bind_double(m_statement, i + 1, value.toDouble());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
                // An unsigned value such as 3000000000 does not fit a 32-bit int, so it is bound
                // as 64 bits.
                result = sqlite3_bind_int64(m_statement, i + 1, value.toLongLong());
                break;
            case QMetaType::QString: {
                const QString *text = static_cast<const QString *>(value.constData());
                // The length is in bytes, two per character. SQLITE_TRANSIENT makes SQLite take
                // its own copy, so the caller's list may go away before Step.
                result = sqlite3_bind_text16(m_statement, i + 1, text->constData(),
                                             int(text->size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            default:
                // Types without a case, such as dates and byte arrays, are declined rather than
                // converted, and the values bound so far are dropped.
                sqlite3_clear_bindings(m_statement);
                return false;
            }
        }
        if (result != SQLITE_OK) {
            sqlite3_clear_bindings(m_statement);
            return false;
        }
    }
    return true;
}

std::optional<bool> StoreStatement::Step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) {
        // Reset also clears the bindings, so another Step without a new Bind would run the query
        // again with its parameters NULL.
        Reset();
        return false;
    }
    Reset();
    return std::nullopt;
}

int StoreStatement::ColumnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString StoreStatement::ColumnName(int column) const
{
    return QString(static_cast<const QChar *>(sqlite3_column_name16(m_statement, column))).remove(u'"');
}

QVariant StoreStatement::Value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    default:
        // SQLite gives the size in bytes: 10 bytes make a string of 5 characters.
        return QString(static_cast<const QChar *>(sqlite3_column_text16(m_statement, column)),
                       sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
    }
}

void StoreStatement::Reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

} // namespace db
