#include "platform/db/Database.h"

#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace db {

namespace detail {
// Defined beside the transaction options of the Firebird client (FirebirdTransactions.cpp).
void UseReadCommittedTransactions();
void SetLockTimeout(const QVariant &driverHandle, int seconds);
} // namespace detail

namespace {

std::atomic<int> connectionCounter{0};

const QString FirebirdDriver = QStringLiteral("QIBASE");
const QString SQLiteDriver = QStringLiteral("QSQLITE");

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Rewrites ":name" placeholders as "?" for the Firebird and SQLite drivers (when named is set;
// otherwise they stay as text). valueIndex gets, for each "?" of the result, the index of the
// value it takes: every "?" takes the next value, the first ":name" of a name takes the next
// value and later ones reuse it. Quoted text and comments are left alone. Returns the number of
// values the statement needs.
int ToPositional(const QString &sql, bool named, QString &positional, QList<int> &valueIndex)
{
    QHash<QString, int> names;
    int count = 0;
    positional.clear();
    positional.reserve(sql.size());
    const int length = int(sql.size());
    for (int i = 0; i < length; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int end = i + 1;
            while (end < length) {
                if (sql.at(end) == c) {
                    if (end + 1 < length && sql.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            positional += sql.mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < length && sql.at(i + 1) == QLatin1Char('-')) {
            int end = int(sql.indexOf(QLatin1Char('\n'), i));
            if (end < 0) end = length - 1;
            positional += sql.mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < length && sql.at(i + 1) == QLatin1Char('*')) {
            int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            end = end < 0 ? length - 1 : end + 1;
            positional += sql.mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char('?')) {
            positional += c;
            valueIndex.append(count++);
        } else if (named && c == QLatin1Char(':') && i + 1 < length && IsIdentifierChar(sql.at(i + 1)) &&
                   !sql.at(i + 1).isDigit()) {
            int end = i + 1;
            while (end < length && IsIdentifierChar(sql.at(end)))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1).toUpper();
            auto found = names.constFind(name);
            if (found == names.constEnd()) found = names.insert(name, count++);
            valueIndex.append(found.value());
            positional += QLatin1Char('?');
            i = end - 1;
        } else {
            positional += c;
        }
    }
    return count;
}

// Statements that change the metadata make the cached keys stale.
bool ChangesMetadata(const QString &sql)
{
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

// Statements that affect no rows (the Firebird driver warns when asked for their count).
bool IsDefinition(const QString &sql)
{
    static const QRegularExpression ddl(
        QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|SET|GRANT|REVOKE|COMMENT|DECLARE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

} // namespace

Database::Database(const QString &name, QObject *parent)
    : QObject(parent), m_name(name),
      m_connectionName(QStringLiteral("v2k_%1_%2").arg(name).arg(++connectionCounter))
{
}

Database::~Database()
{
    try {
        Close();
    } catch (const Error &error) {
        qWarning("Chiusura della connessione %s: %s", qPrintable(m_name), qPrintable(error.Message()));
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::SetAlias(const Alias &alias)
{
    Close();
    m_alias = alias;
    m_primaryKeys.clear();
}

void Database::Open()
{
    if (Connected()) return;
    detail::UseReadCommittedTransactions();
    // A connection with no alias set uses the alias of its own name, as the standing defaults do.
    if (m_alias.name.isEmpty()) m_alias = AliasRegistry::Load().Find(m_name);

    const QString driver = m_alias.engine == Engine::Firebird ? FirebirdDriver : SQLiteDriver;
    if (QSqlDatabase::contains(m_connectionName) &&
        QSqlDatabase::database(m_connectionName, false).driverName() != driver)
        QSqlDatabase::removeDatabase(m_connectionName);
    QSqlDatabase connection = QSqlDatabase::contains(m_connectionName)
                                  ? QSqlDatabase::database(m_connectionName, false)
                                  : QSqlDatabase::addDatabase(driver, m_connectionName);
    if (!connection.isValid())
        throw Error(QStringLiteral("Driver di database non disponibile: %1").arg(driver));

    const QString path = m_alias.ResolvedDatabase();
    if (m_alias.engine == Engine::Firebird) {
        if (m_alias.IsEmbedded() && !QFileInfo::exists(path))
            throw Error(QStringLiteral("Database non trovato: %1").arg(path));
        connection.setUserName(m_alias.user);
        connection.setPassword(m_alias.password);
        connection.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") + m_alias.charset);
    } else if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw Error(QStringLiteral("Impossibile creare la cartella %1").arg(QFileInfo(path).absolutePath()));
    }
    connection.setDatabaseName(path);
    Check(connection.open(), QStringLiteral("Impossibile aprire il database %1 (%2)").arg(m_name, path));
    m_inTransaction = false;
    if (m_lockTimeout > 0 && m_alias.engine == Engine::Firebird)
        detail::SetLockTimeout(connection.driver()->handle(), m_lockTimeout);
}

void Database::Close()
{
    if (!QSqlDatabase::contains(m_connectionName)) return;
    if (Connected()) Q_EMIT AboutToClose();
    QSqlDatabase connection = Connection();
    if (m_inTransaction) {
        // Closing abandons the work of an open transaction.
        FinishCursors();
        connection.rollback();
        m_inTransaction = false;
    }
    // The client library may give the attachment's handle to a later connection.
    if (m_lockTimeout > 0 && connection.isOpen()) detail::SetLockTimeout(connection.driver()->handle(), 0);
    connection.close();
    m_primaryKeys.clear();
}

void Database::SetLockTimeout(int seconds)
{
    if (Connected() && m_alias.engine == Engine::Firebird)
        detail::SetLockTimeout(Connection().driver()->handle(), seconds);
    m_lockTimeout = seconds;
}

bool Database::Connected() const
{
    return QSqlDatabase::contains(m_connectionName) && Connection().isOpen();
}

void Database::StartTransaction()
{
    Open();
    if (m_inTransaction)
        throw Error(QStringLiteral("Una transazione è già attiva sulla connessione %1").arg(m_name));
    Check(Connection().transaction(), QString());
    m_inTransaction = true;
}

void Database::Commit()
{
    if (!m_inTransaction) return;
    FinishCursors();
    QSqlDatabase connection = Connection();
    const bool ok = connection.commit();
    // The Firebird driver forgets its transaction even when the commit fails; SQLite keeps it
    // open for a rollback.
    if (ok || m_alias.engine == Engine::Firebird) {
        m_inTransaction = false;
        Q_EMIT TransactionEnded(ok);
    }
    Check(ok, QString());
}

void Database::Rollback()
{
    if (!m_inTransaction) return;
    FinishCursors();
    QSqlDatabase connection = Connection();
    const bool ok = connection.rollback();
    m_inTransaction = false;
    Q_EMIT TransactionEnded(false);
    Check(ok, QString());
}

Transaction::Transaction(Database &database) : m_database(database)
{
    if (m_database.InTransaction()) return;
    m_database.StartTransaction();
    m_owns = true;
}

Transaction::~Transaction()
{
    if (!m_owns || m_ended || !m_database.InTransaction()) return;
    try {
        m_database.Rollback();
    } catch (const Error &error) {
        // The failure that brought us here is the one to report; the server drops the
        // transaction with the connection.
        qWarning("Annullamento della transazione su %s non riuscito: %s", qPrintable(m_database.Name()),
                 qPrintable(error.Message()));
    }
}

void Transaction::Commit()
{
    if (!m_owns || m_ended) return;
    m_database.Commit();
    m_ended = true;
}

int Database::ExecSQL(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = Run(sql, params);
    return IsDefinition(sql) ? 0 : query.numRowsAffected();
}

QVariant Database::SelectValue(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = Run(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

QSqlQuery Database::Prepare(const QString &sql)
{
    Open();
    QSqlQuery query(Connection());
    if (!query.prepare(sql)) throw ServerError(query.lastError());
    return query;
}

QSqlQuery Database::Run(const QString &sql, const QVariantList &params, bool forwardOnly)
{
    Open();
    QSqlQuery query(Connection());
    query.setForwardOnly(forwardOnly);
    // Without values ":name" is sent as written: procedure bodies use it for their own variables.
    // A "?" without its value would be taken as null, so the count is checked either way.
    QString positional;
    QList<int> valueIndex;
    const int needed = ToPositional(sql, !params.isEmpty(), positional, valueIndex);
    if (needed != params.size())
        throw Error(QStringLiteral("L'istruzione SQL richiede %1 parametri, ne sono stati forniti %2")
                        .arg(needed)
                        .arg(params.size()));
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        if (!query.prepare(positional)) throw ServerError(query.lastError());
        for (int index : valueIndex)
            query.addBindValue(params.at(index));
        ok = query.exec();
    }
    if (!ok) throw ServerError(query.lastError());
    if (ChangesMetadata(sql)) m_primaryKeys.clear();
    return query;
}

QStringList Database::PrimaryKey(const QString &table)
{
    const QString key = table.toUpper();
    const auto cached = m_primaryKeys.constFind(key);
    if (cached != m_primaryKeys.constEnd()) return cached.value();
    QSqlQuery query =
        GetEngine() == Engine::Firebird
            ? Run(QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c "
                                 "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                 "WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.RDB$RELATION_NAME = ? "
                                 "ORDER BY s.RDB$FIELD_POSITION"),
                  {key})
            : Run(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
    QStringList fields;
    while (query.next())
        fields << query.value(0).toString().trimmed();
    // A table without a key may get one later (a working table created again); ask again then.
    if (!fields.isEmpty()) m_primaryKeys.insert(key, fields);
    return fields;
}

QStringList Database::IndexFields(const QString &table, const QString &indexName)
{
    QSqlQuery query =
        GetEngine() == Engine::Firebird
            ? Run(QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$INDICES i "
                                 "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                 "WHERE i.RDB$RELATION_NAME = ? AND i.RDB$INDEX_NAME = ? "
                                 "ORDER BY s.RDB$FIELD_POSITION"),
                  {table.toUpper(), indexName.toUpper()})
            : Run(QStringLiteral("SELECT ii.name FROM sqlite_master m, pragma_index_info(m.name) ii "
                                 "WHERE m.type = 'index' AND m.tbl_name = ? COLLATE NOCASE "
                                 "AND m.name = ? COLLATE NOCASE ORDER BY ii.seqno"),
                  {table, indexName});
    QStringList fields;
    while (query.next())
        fields << query.value(0).toString().trimmed();
    if (fields.isEmpty())
        throw Error(QStringLiteral("Indice %1 non trovato nella tabella %2").arg(indexName, table));
    return fields;
}

bool Database::TableExists(const QString &table)
{
    const QVariant found =
        GetEngine() == Engine::Firebird
            ? SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                          {table.toUpper()})
            : SelectValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                         "WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
                          {table});
    return found.toInt() > 0;
}

QSqlDatabase Database::Connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::RegisterDataset(Dataset *dataset)
{
    if (m_datasets.contains(dataset)) return;
    m_datasets.append(dataset);
    connect(this, &Database::TransactionEnded, dataset, &Dataset::RereadPosted);
}

void Database::UnregisterDataset(Dataset *dataset)
{
    m_datasets.removeAll(dataset);
    disconnect(this, &Database::TransactionEnded, dataset, nullptr);
}

void Database::FinishCursors()
{
    // A dataset may unregister itself while it finishes.
    const QList<Dataset *> datasets = m_datasets;
    for (Dataset *dataset : datasets)
        dataset->FinishCursor();
}

void Database::Check(bool ok, const QString &what) const
{
    if (ok) return;
    const Error error = ServerError(Connection().lastError());
    throw Error(what.isEmpty() ? error.Message() : what + QStringLiteral(": ") + error.Message(),
                error.Fault());
}

} // namespace db
