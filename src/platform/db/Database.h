#pragma once

#include "platform/db/Alias.h"
#include "platform/db/Error.h"

#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace db {

class Dataset;

// One named connection ("System", "Varnetica", "Supporto", "Local") opened from an alias.
// Transactions are explicit; a statement run outside one commits on its own (on Firebird a write
// then runs in a transaction of the connection's, so that a refused commit throws). Datasets read
// outside the editing transaction (see Browse), so its end leaves their cursors as they are;
// a cursor opened in it after it wrote lets its result go when it ends and is opened again where
// it stood when more rows are wanted.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(const QString &name, QObject *parent = nullptr);
    ~Database() override;

    const QString &Name() const { return m_name; }
    void SetAlias(const Alias &alias); // closes the connection first
    const Alias &GetAlias() const { return m_alias; }
    Engine GetEngine() const { return m_alias.engine; }

    // Opens the connection; the file of an embedded database must exist.
    void Open();
    void Close();
    bool Connected() const;
    // Firebird: transactions of this connection wait up to `seconds` for a row that another
    // connection is changing, then fail; 0, the default, fails at once.
    void SetLockTimeout(int seconds);

    // A transaction that only reads costs a Firebird server no write at its start or end; a
    // write inside it fails.
    enum class Access { ReadWrite, ReadOnly };
    void StartTransaction(Access access = Access::ReadWrite);
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }
    // Whether the last transaction ended with a commit (not a rollback or a failed commit).
    bool LastTransactionCommitted() const { return m_lastCommitted; }
    // SQLite: how many rows this connection's statements have changed since it opened, so that a
    // value read back from a row can be known to still hold when the count has not moved since;
    // -1 on Firebird, whose rows other attachments change too.
    qint64 ChangeCount();
    // Releases the statements of this connection's datasets, their open cursors too (each reopens
    // where it was when more rows are wanted): SQLite refuses a DROP TABLE while a statement of
    // the same connection is still reading ("database table is locked").
    void FinishReads();

    // Runs one statement with positional ("?") or named (":name") parameters bound in order.
    // Returns the number of rows affected. ExecSQL, SelectValue and, on Firebird, Run (forward
    // only) prepare a text once and run it again with new values while it stays valid: on SQLite
    // until a change of the tables; on Firebird, once run inside a transaction, in each later
    // transaction of the connection too, until a change of the metadata or the connection closes
    // (outside a transaction each write runs in a transaction of its own), except a plain read that the open
    // transaction's writes cannot concern: it runs on the browsing attachment (see CachedRead) and
    // stays prepared there. A result of Run still being read is never run again for another caller.
    int ExecSQL(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or a null QVariant when there is none.
    QVariant SelectValue(const QString &sql, const QVariantList &params = {});
    // A prepared QSqlQuery on this connection; throws with the server's message on failure.
    QSqlQuery Prepare(const QString &sql);
    QSqlQuery Run(const QString &sql, const QVariantList &params = {}, bool forwardOnly = true);
    // A statement prepared once on this connection and kept until the connection closes, for a
    // look-up its callers repeat with new values: run it with db::Exec and finish() it once read.
    QSqlQuery &Cached(const QString &sql);
    // The same for a statement that only reads (a select, or a procedure that writes nothing): it
    // runs on the browsing attachment in read-only transactions, which cost no disk write, unless
    // this connection's open transaction has written (its rows are seen only inside it).
    QSqlQuery &CachedRead(const QString &sql);

    // Metadata, cached per table (upper-case names for Firebird).
    QStringList PrimaryKey(const QString &table);
    QStringList IndexFields(const QString &table, const QString &indexName);
    bool TableExists(const QString &table);

    QSqlDatabase Connection() const;
    QString ConnectionName() const { return m_connectionName; }

    // Datasets register themselves so that they can be told about the transaction's end.
    void RegisterDataset(Dataset *dataset);
    void UnregisterDataset(Dataset *dataset);

    // Cursors and searches of datasets. On Firebird they run on a second attachment in their own
    // read-only read-committed transactions, so that ending the editing transaction leaves them
    // open; but once the editing transaction has written, its own reads must see those writes and
    // run inside it (inTransaction then tells the dataset that the cursor ends with it).
    QSqlQuery Browse(const QString &sql, const QVariantList &params, bool &inTransaction);
    QSqlQuery PrepareBrowse(const QString &sql, bool &inTransaction);
    // Data columns of a table that hold bytes rather than text (BLOB SUB_TYPE 0), upper case on
    // Firebird; cached per table.
    QSet<QString> BinaryColumns(const QString &table);
    // The indexes of a table, each as its fields in order, the primary key first; cached.
    QList<QStringList> Indexes(const QString &table);
    // The columns of a table as the driver describes them (empty when there is no such table);
    // cached, as reading the catalogue costs as much as the search it builds.
    QSqlRecord Columns(const QString &table);

Q_SIGNALS:
    void AboutToClose();
    // After a commit or rollback (also one that failed: the transaction is over either way).
    void TransactionEnded(bool committed);

private:
    QSqlQuery RunOn(const QSqlDatabase &connection, const QString &sql, const QVariantList &params,
                    bool forwardOnly);
    bool BrowsesInTransaction(const QString &sql) const;
    QSqlDatabase BrowseConnection();
    void CloseBrowseConnection();
    void ClearMetadata();
    void FinishCursors();
    void Check(bool ok, const QString &what) const;
    // Statements that Run keeps prepared, by their text.
    struct Statement;
    using Statements = QHash<QString, std::shared_ptr<Statement>>;
    QSqlQuery Execute(const QString &sql, const QVariantList &params, bool forwardOnly, bool finished);
    bool CommitsOnItsOwn(const QString &sql) const;
    bool KeepsStatements(bool finished) const;
    bool ReadsOnBrowse(const QString &sql) const;
    QSqlQuery RunKept(Statements &kept, const QSqlDatabase &connection, const QString &sql,
                      const QVariantList &params);
    void DropStatements();
    void KeepStatementsPastTransaction();
    void MetadataChanged();
    void DropStaleStatements();

    QString m_name;
    QString m_connectionName;
    Alias m_alias;
    int m_lockTimeout = 0;
    bool m_inTransaction = false;
    bool m_lastCommitted = false;
    QList<Dataset *> m_datasets;
    QHash<QString, QStringList> m_primaryKeys;
    // Browse cursors and metadata read for datasets.
    QString m_browseConnectionName;
    bool m_transactionWrote = false;
    bool m_transactionChangedMetadata = false;
    // The count of changes of the metadata in the program when the kept statements were last
    // checked against it.
    quint64 m_seenMetadataChanges = 0;
    QHash<QString, QSet<QString>> m_binaryColumns;
    QHash<QString, QList<QStringList>> m_indexes;
    QHash<QString, QSqlRecord> m_columns;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_cached;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_cachedBrowse;
    // By connection: the main one (run only inside its transactions on Firebird) and, for reads
    // that need not see the open transaction's writes, the browsing attachment.
    Statements m_statements;
    Statements m_browseStatements;
};

// Text of the last error of a query or connection: in Italian for the failures a user can cause
// (a duplicate key, a row locked by another workstation, a value too long, a missing value, a
// lost connection), the server's own text otherwise. A translated server text goes to the log.
QString SqlErrorText(const class QSqlError &error);
// The same as an error to throw, carrying the kind of failure.
Error ServerError(const class QSqlError &error);
// A server's own text (a status vector read by hand, as the backup does) in Italian where it is
// one of the failures told above; the server's text goes to the log.
QString ServerTextInItalian(const QString &text);

// Runs a statement made by Database::Prepare again with these values bound in order; throws
// with the server's message on failure.
void Exec(QSqlQuery &query, const QVariantList &params);
// Binds values in order to a prepared statement (params.at(order[i]) as the i-th when an order
// is given). A statement that already holds as many values has them replaced in place: Qt's
// bindValue formats a placeholder name for every value bound, which costs more than the value.
void BindInOrder(QSqlQuery &query, const QVariantList &params, const QList<int> *order = nullptr);

} // namespace db

#include "platform/db/Transaction.h"
