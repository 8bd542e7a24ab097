#pragma once
// A read of the workstation's SQLite store on the connection's own handle, without QtSql in
// between: its SQLite driver describes every column of a result anew at each run (name, table,
// declared type, one field object each), which for a header row of a few hundred columns costs
// many times the read itself. The values come as that driver gives them, so that whoever reads
// them sees no difference.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace db {

class StoreStatement {
public:
    // Null when the connection is not an open SQLite one, the statement does not prepare (the
    // caller then runs it through QtSql, which reports the failure in its own terms) or it writes.
    static std::shared_ptr<StoreStatement> Prepare(const QSqlDatabase &connection, const QString &sql);
    ~StoreStatement();
    StoreStatement(const StoreStatement &) = delete;
    StoreStatement &operator=(const StoreStatement &) = delete;

    // Binds the values in order as QtSql's driver would; false (nothing run) for a value whose
    // binding this class does not reproduce.
    bool Bind(const QVariantList &params);
    // The next row of the run: true with one to read, false past the last; nullopt when the
    // run failed (the statement is reset).
    std::optional<bool> Step();
    int ColumnCount() const;
    // A column's name as QtSql's driver gives it (without quotes).
    QString ColumnName(int column) const;
    // A column of the row, as QtSql's SQLite driver hands it over (integers as 64 bits, floats as
    // doubles, text as a string, bytes as a byte array, NULL as a null string).
    QVariant Value(int column) const;
    // Ends the run: the connection holds no open read (a table can be dropped).
    void Reset();

private:
    explicit StoreStatement(sqlite3_stmt *statement) : m_statement(statement) {}
    sqlite3_stmt *m_statement;
};

} // namespace db
