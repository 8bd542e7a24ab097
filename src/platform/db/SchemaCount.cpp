#include "platform/db/SchemaCount.h"

#include "platform/db/FirebirdStatus.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <cstdlib>

namespace db {

namespace {

const char CountSql[] = "SELECT COALESCE(SUM(CHANGES), 0) FROM SCHEMA_CHANGES";

// Read only: the server keeps no record of it; no wait: it takes no lock to wait for.
const ISC_SCHAR SnapshotReadOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};

isc_db_handle AttachmentOf(const QSqlDatabase &connection)
{
    // The Firebird driver hands out its attachment handle as an isc_db_handle.
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (handle.metaType() != QMetaType::fromType<isc_db_handle>()) return 0;
    return *static_cast<const isc_db_handle *>(handle.constData());
}

} // namespace

SchemaCountReader::SchemaCountReader(const QSqlDatabase &connection) : m_attachment(AttachmentOf(connection))
{
}

SchemaCountReader::~SchemaCountReader()
{
    Drop();
}

void SchemaCountReader::Drop()
{
    if (m_statement == 0) return;
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &m_statement, DSQL_drop);
    m_statement = 0;
}

SchemaCountReader::Outcome SchemaCountReader::Read(qint64 &value)
{
    if (m_attachment == 0) return Outcome::Failed;
    ISC_STATUS_ARRAY status;
    isc_tr_handle transaction = 0;
    if (isc_start_transaction(status, &transaction, 1, &m_attachment, short(sizeof SnapshotReadOnly),
                              SnapshotReadOnly))
        return Outcome::Failed;
    const auto end = [&](Outcome outcome) {
        ISC_STATUS_ARRAY ending;
        if (outcome == Outcome::Read) {
            if (isc_commit_transaction(ending, &transaction) == 0) return outcome;
            outcome = Outcome::Failed;
        }
        if (transaction) isc_rollback_transaction(ending, &transaction);
        return outcome;
    };
    if (m_statement == 0) {
        if (isc_dsql_allocate_statement(status, &m_attachment, &m_statement)) return end(Outcome::Failed);
        if (isc_dsql_prepare(status, &transaction, &m_statement, 0, CountSql, SQL_DIALECT_V6, nullptr)) {
            Drop();
            // A table that does not exist is the one failure a prepare of this text can meet on a
            // sound connection.
            return end(Outcome::NoCount);
        }
    }
    XSQLDA row{};
    row.version = SQLDA_VERSION1;
    row.sqln = 1;
    row.sqld = 1;
    ISC_INT64 count = 0;
    short isNull = 0;
    row.sqlvar[0].sqltype = SQL_INT64 + 1;
    row.sqlvar[0].sqlscale = 0;
    row.sqlvar[0].sqllen = sizeof count;
    row.sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR *>(&count);
    row.sqlvar[0].sqlind = &isNull;
    if (isc_dsql_execute2(status, &transaction, &m_statement, SQL_DIALECT_V6, nullptr, &row)) {
        // Prepared again next time: the table may have been changed under the statement.
        Drop();
        return end(Outcome::Failed);
    }
    value = isNull ? 0 : count;
    return end(Outcome::Read);
}

} // namespace db
