#pragma once

#include <QtGlobal>

#include <ibase.h>

class QSqlDatabase;

namespace db {

// The read of a Firebird database's count of schema changes (see Schema.cpp) on one attachment,
// kept prepared between reads. Each read runs in a read-only snapshot transaction of its own:
// under read committed a scan of the count's rows that meets the commit of a fold (which deletes
// the rows it sums and inserts their total) counts the old rows and the total, or neither, and
// the value read never existed; a snapshot sees the rows as one committed state. Beside an open
// transaction of the attachment, whose isolation stays its own.
class SchemaCountReader {
public:
    explicit SchemaCountReader(const QSqlDatabase &connection);
    ~SchemaCountReader();
    SchemaCountReader(const SchemaCountReader &) = delete;
    SchemaCountReader &operator=(const SchemaCountReader &) = delete;

    enum class Outcome {
        Read,
        NoCount, // the database has no count (no schema of ours, or not brought up to date yet)
        Failed,  // the read failed: the table changed under it, or the connection broke
    };
    // The count in `value` when Read.
    Outcome Read(qint64 &value);

private:
    void Drop();

    isc_db_handle m_attachment = 0;
    isc_stmt_handle m_statement = 0; // 0 until prepared
};

} // namespace db
