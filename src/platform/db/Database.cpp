#include "platform/db/Database.h"

#include "platform/db/Avanti.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/db/SchemaCount.h"
#include "platform/db/SqlParams.h"
#include "platform/db/UncertainCommit.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace db {

namespace detail {
// Defined beside the transaction options of the Firebird client (FirebirdTransactions.cpp).
void UseReadCommittedTransactions();
void SetLockTimeout(const QVariant &driverHandle, int seconds);
void SetBrowseAttachment(const QVariant &driverHandle, bool browse);
void SetNextTransactionReadOnly(const QVariant &driverHandle, bool readOnly);
void SetNextTransactionExplicit(const QVariant &driverHandle, bool isExplicit);
void ForgetTransactions(const QVariant &driverHandle);
QString StartBeside(const QVariant &driverHandle, bool readOnly);
QString EndBeside(const QVariant &driverHandle, bool commit);

// The server's numbers of the editors' transactions that a posting's transaction beside them may
// meet, with the titles of their windows: a lock conflict with one of them is the clerk's own.
namespace {
std::mutex editorsMutex;
std::map<qint64, QStringList> editorsHolding;
} // namespace

bool EditorsHolding(qint64 number, QStringList &windows)
{
    const std::lock_guard lock(editorsMutex);
    const auto found = editorsHolding.find(number);
    if (found == editorsHolding.end()) return false;
    windows = found->second;
    return true;
}
} // namespace detail

// Defined beside the translation of the server's errors (ServerErrors.cpp).
Error ServerErrorOfText(const QString &text);

namespace {

std::atomic<int> connectionCounter{0};
std::atomic<quint64> transactionCounter{0};

// Changes of tables, triggers or procedures made through any Firebird connection of the
// program. A Firebird statement runs on what it compiled when it was prepared (a trigger created
// since does not fire for it), so statements kept from earlier transactions are prepared again
// after one. A change made by another program is not counted: the statements kept from before
// it are prepared again once the connection is opened again.
std::atomic<quint64> metadataChanges{0};

const QString FirebirdDriver = QStringLiteral("QIBASE");
const QString SQLiteDriver = QStringLiteral("QSQLITE");

// For each "?" of the positional SQL, the index of the value it takes: a "?" written as such
// takes the next value, the first ":name" of a name takes the next value and later ones reuse
// it. Without named, ":name" stays text and takes no value. Returns the number of values needed.
int ValueIndexes(const QStringList &names, bool named, QList<int> &valueIndex)
{
    QHash<QString, int> seen;
    int count = 0;
    for (const QString &name : names) {
        if (name.isEmpty()) {
            valueIndex.append(count++);
        } else if (named) {
            auto found = seen.constFind(name.toUpper());
            if (found == seen.constEnd()) found = seen.insert(name.toUpper(), count++);
            valueIndex.append(found.value());
        }
    }
    return count;
}

// Whether the statement's first word (after any white space) is one of `words`, in any case.
// Every statement passes here, so the word is compared in place instead of matched by a pattern.
bool StartsWithWord(const QString &sql, std::initializer_list<QLatin1String> words)
{
    const auto wordChar = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    qsizetype start = 0;
    while (start < sql.size() && sql.at(start).isSpace())
        ++start;
    qsizetype end = start;
    while (end < sql.size() && wordChar(sql.at(end)))
        ++end;
    const QStringView word = QStringView(sql).sliced(start, end - start);
    return std::any_of(words.begin(), words.end(),
                       [&](QLatin1String w) { return word.compare(w, Qt::CaseInsensitive) == 0; });
}

// Statements that change the metadata make the cached keys stale.
bool ChangesMetadata(const QString &sql)
{
    return StartsWithWord(sql, {QLatin1String("CREATE"), QLatin1String("ALTER"), QLatin1String("DROP"),
                                QLatin1String("RECREATE")});
}

// Statements that affect no rows (the Firebird driver warns when asked for their count).
bool IsDefinition(const QString &sql)
{
    return StartsWithWord(sql, {QLatin1String("CREATE"), QLatin1String("ALTER"), QLatin1String("DROP"),
                                QLatin1String("RECREATE"), QLatin1String("SET"), QLatin1String("GRANT"),
                                QLatin1String("REVOKE"), QLatin1String("COMMENT"), QLatin1String("DECLARE")});
}

// Statements that only read: they leave the editing transaction as clean as they found it.
bool OnlyReads(const QString &sql)
{
    return StartsWithWord(sql, {QLatin1String("SELECT"), QLatin1String("WITH")});
}

// A SELECT from a selectable procedure may write (counters do), so it cannot browse read-only.
bool CallsProcedure(const QString &sql)
{
    static const QRegularExpression call(
        QStringLiteral("\\b(FROM|JOIN)\\s+\"?[A-Za-z_][A-Za-z0-9_$]*\"?\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    return call.match(sql).hasMatch();
}

// A statement kept prepared past this many texts (working tables come and go with their names
// in the text) is dropped with the others.
constexpr int KeptStatements = 256;

Error ParameterCountError(int needed, int given)
{
    return Error(QStringLiteral("L'istruzione SQL richiede %1 parametri, ne sono stati forniti %2")
                     .arg(needed)
                     .arg(given));
}

// A result that its caller may still be reading: the statement cannot run again for another.
bool BeingRead(const QSqlQuery &query)
{
    return query.isActive() && query.isSelect() && query.at() != QSql::AfterLastRow;
}

} // namespace

struct Database::Statement {
    QSqlQuery query;
    QList<int> valueIndex;
    int needed = 0;
    bool ran = false;
};

namespace {

// What a connection knows of the statements it prepared besides its members. It lives beside the
// class, so that the header that nearly every unit of the program includes stays as it is.
struct Prepared {
    // Bumped when everything prepared so far is to be prepared again.
    quint64 generation = 0;
    // The statements of Cached and CachedRead. Callers hold on to a query by reference, so it is
    // prepared again in place, never replaced.
    struct Entry {
        bool prepared = false;
        quint64 generation = 0;
        // Firebird: prepared inside a transaction (see Cached).
        bool inTransaction = false;
    };
    QHash<const QSqlQuery *, Entry> cached;
    // Firebird: the read of the schema's change count, kept across transactions; whether the
    // database has the count (unknown until first asked), the program's count of metadata
    // changes when it was found without it, and its value at the last look (-1: none yet).
    enum class Stamp { Unknown, Absent, Present };
    Stamp stamp = Stamp::Unknown;
    std::shared_ptr<SchemaCountReader> stampQuery;
    // The same read on the browsing attachment, for the statements run outside a transaction, and
    // whether it was made in the current pass of the thread's event loop.
    std::shared_ptr<SchemaCountReader> browseStampQuery;
    bool lookedThisPass = false;
    quint64 absentAt = 0;
    qint64 seen = -1;
    // Set when everything prepared on the connection, its datasets' statements and what it read
    // of the metadata included, is to be dropped at the next look.
    bool stale = false;
};

// By connection. A connection is used on one thread at a time; the map itself is shared.
std::mutex preparedMutex;
std::unordered_map<const Database *, Prepared> preparedByConnection;

Prepared &PreparedOf(const Database *database)
{
    const std::lock_guard lock(preparedMutex);
    return preparedByConnection[database];
}

// What a connection knows of the editors' transaction and of a posting's beside it, kept beside the
// class as Prepared is (see Posting.h).
struct Side {
    bool editing = false;     // the open transaction is the editors'
    bool beside = false;      // a posting's transaction is open beside it
    bool nextEditing = false; // the next start begins the editors' transaction
    bool nextBeside = false;  // the next start opens a posting's transaction beside the editors'
    quint64 number = 0;       // of the current transaction
    // The editors' transaction while a posting's is open beside it.
    quint64 editingNumber = 0;
    bool editingWrote = false;
    bool editingChangedMetadata = false;
    qint64 editorsServerNumber = -1;
    QStringList windows;
};

std::mutex sideMutex;
std::unordered_map<const Database *, Side> sideByConnection;

Side &SideOf(const Database *database)
{
    const std::lock_guard lock(sideMutex);
    return sideByConnection[database];
}

// Releases what the queries hold while keeping them where callers' references point.
void Release(Prepared &prepared, const QHash<QString, std::shared_ptr<QSqlQuery>> &cached)
{
    for (const std::shared_ptr<QSqlQuery> &query : cached) {
        *query = QSqlQuery();
        prepared.cached[query.get()].prepared = false;
    }
}

// Every Firebird database the schema runner keeps holds a count of the changes of its schema,
// which a trigger on any DDL statement of any attachment moves in that statement's transaction
// by a row of its own (see Schema.cpp): it moves for everyone exactly when the change is
// committed. A statement runs on what it compiled (a trigger created since does not fire for it,
// a dropped column is still written, an altered procedure runs its old body), so once the count
// has moved every statement kept on the connection is prepared again. Read once the transaction has
// started, beside it in a snapshot of its own (SchemaCountReader: a read committed scan can meet a
// fold halfway); an event would cost nothing there, but it arrives whenever the server sends it,
// possibly after the next transaction has begun.
bool SchemaChanged(const QSqlDatabase &connection, Prepared &prepared,
                   std::shared_ptr<SchemaCountReader> &stampQuery)
{
    if (prepared.stamp == Prepared::Stamp::Absent) {
        if (prepared.absentAt == metadataChanges.load()) return false;
        prepared.stamp = Prepared::Stamp::Unknown;
    }
    if (!stampQuery) stampQuery = std::make_shared<SchemaCountReader>(connection);
    qint64 changes = -1;
    switch (stampQuery->Read(changes)) {
    case SchemaCountReader::Outcome::NoCount:
        // No schema of ours, or one the runner has not brought up to date yet: asked again
        // after the next change of the metadata in this program.
        stampQuery.reset();
        prepared.stamp = Prepared::Stamp::Absent;
        prepared.absentAt = metadataChanges.load();
        return false;
    case SchemaCountReader::Outcome::Failed:
        changes = -1;
        break;
    case SchemaCountReader::Outcome::Read:
        prepared.stamp = Prepared::Stamp::Present;
        break;
    }
    if (changes >= 0 && changes == prepared.seen) return false;
    // A count that cannot be read: the table itself changed, or the connection broke, which the
    // transaction's first statement will tell.
    prepared.seen = changes;
    if (changes < 0) stampQuery.reset();
    return true;
}

// Statements kept outside a transaction (reads on the browsing attachment, Cached outside one) run
// each in a transaction of its own, so they look at the count too: on the connection's thread while
// its event loop runs, once a pass of it, that is once for each of the user's actions (a report
// reading the stock of thousands of articles reads the count once, not once an article);
// otherwise before each run. The read runs on the browsing attachment, whose transactions only
// read.
void LookForSchemaChange(const QSqlDatabase &browse, Prepared &prepared, QObject *connection)
{
    if (prepared.lookedThisPass) return;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher != nullptr && connection->thread() == QThread::currentThread() &&
        QThread::currentThread()->loopLevel() > 0) {
        // The pass ends when the loop is about to wait for the user's next action: a long job that
        // handles events after each row (a progress bar) never waits, and stays in one pass.
        prepared.lookedThisPass = true;
        QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, connection,
            [connection] { PreparedOf(static_cast<Database *>(connection)).lookedThisPass = false; },
            Qt::SingleShotConnection);
    }
    if (SchemaChanged(browse, prepared, prepared.browseStampQuery)) prepared.stale = true;
}

// A commit that failed: refused by the server (the client's stand-in rolled the transaction back,
// see FirebirdTransactions.cpp), or without a reply, when nobody can tell whether it was done.
[[noreturn]] void ThrowCommitFailure(const Error &error)
{
    if (error.Fault() == ServerFault::ConnectionLost)
        throw UncertainCommit(QStringLiteral(
            "La connessione al database si è interrotta durante la conferma delle modifiche: non "
            "è noto se siano state registrate. Verificarlo prima di ripetere l'operazione. La "
            "connessione resta interrotta fino a quando l'azienda non viene aperta di nuovo."));
    throw CommitRefused(QStringLiteral("Il database ha rifiutato la conferma delle modifiche, che sono "
                                       "state annullate: ") +
                            error.Message(),
                        error.Fault());
}

} // namespace

Database::Database(const QString &name, QObject *parent)
    : QObject(parent), m_name(name),
      m_connectionName(QStringLiteral("v2k_%1_%2").arg(name).arg(++connectionCounter)),
      m_browseConnectionName(m_connectionName + QStringLiteral("_browse"))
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
    QSqlDatabase::removeDatabase(m_browseConnectionName);
    {
        const std::lock_guard lock(preparedMutex);
        preparedByConnection.erase(this);
    }
    const std::lock_guard lock(sideMutex);
    sideByConnection.erase(this);
}

void Database::SetAlias(const Alias &alias)
{
    Close();
    m_alias = alias;
    ClearMetadata();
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
    } else if (!MakeOwnerFolder(QFileInfo(path).absolutePath())) {
        throw Error(QStringLiteral("Impossibile creare la cartella %1").arg(QFileInfo(path).absolutePath()));
    }
    connection.setDatabaseName(path);
    Check(connection.open(), QStringLiteral("Impossibile aprire il database %1 (%2)").arg(m_name, path));
    m_inTransaction = false;
    if (m_alias.engine == Engine::SQLite) {
        // The workstation's own store: a write-ahead journal synced at checkpoints keeps every
        // commit atomic and the file consistent, without a disk sync per commit.
        QSqlQuery pragma(connection);
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    if (m_lockTimeout > 0 && m_alias.engine == Engine::Firebird)
        detail::SetLockTimeout(connection.driver()->handle(), m_lockTimeout);
    if (m_alias.engine == Engine::Firebird) {
        // What the statements prepared from now on are compiled against.
        Prepared &prepared = PreparedOf(this);
        qint64 changes = -1;
        if (SchemaCountReader(connection).Read(changes) == SchemaCountReader::Outcome::Read) {
            prepared.seen = changes;
        } else {
            prepared.stamp = Prepared::Stamp::Absent;
            prepared.absentAt = metadataChanges.load();
        }
    }
}

void Database::Close()
{
    if (!QSqlDatabase::contains(m_connectionName)) return;
    if (Connected()) Q_EMIT AboutToClose();
    QSqlDatabase connection = Connection();
    if (SideOf(this).beside) {
        try {
            Rollback();
        } catch (const Error &error) {
            qWarning("Annullamento della transazione su %s non riuscito: %s", qPrintable(m_name),
                     qPrintable(error.Message()));
        }
    }
    if (m_inTransaction) {
        // Closing abandons the work of an open transaction.
        FinishCursors();
        DropStatements();
        connection.rollback();
        m_inTransaction = false;
        SideOf(this).editing = false;
    }
    DropStatements();
    {
        Prepared &prepared = PreparedOf(this);
        Release(prepared, m_cached);
        prepared.stampQuery.reset();
        prepared.stamp = Prepared::Stamp::Unknown;
        prepared.seen = -1;
    }
    // The client library may give the attachment's handle to a later connection.
    if (m_lockTimeout > 0 && connection.isOpen()) detail::SetLockTimeout(connection.driver()->handle(), 0);
    if (m_alias.engine == Engine::Firebird && connection.isOpen())
        detail::ForgetTransactions(connection.driver()->handle());
    CloseBrowseConnection();
    connection.close();
    ClearMetadata();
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

void Database::StartTransaction(Access access)
{
    Open();
    Side &side = SideOf(this);
    const bool editing = std::exchange(side.nextEditing, false);
    if (std::exchange(side.nextBeside, false) && m_inTransaction && side.editing && !side.beside &&
        GetEngine() == Engine::Firebird) {
        // A row the editors wrote is held by their transaction: the server names it when the
        // posting meets it, and the clerk is told which windows to confirm or cancel.
        qint64 editorsNumber = -1;
        if (m_transactionWrote) {
            QSqlQuery number =
                RunOn(Connection(), QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"), {}, true);
            if (number.next()) editorsNumber = number.value(0).toLongLong();
        }
        const QString failure =
            detail::StartBeside(Connection().driver()->handle(), access == Access::ReadOnly);
        if (!failure.isEmpty()) throw ServerErrorOfText(failure);
        if (editorsNumber >= 0) {
            const std::lock_guard lock(detail::editorsMutex);
            detail::editorsHolding[editorsNumber] = side.windows;
        }
        side.editorsServerNumber = editorsNumber;
        side.editingNumber = side.number;
        side.editingWrote = m_transactionWrote;
        side.editingChangedMetadata = m_transactionChangedMetadata;
        side.beside = true;
        side.number = ++transactionCounter;
        m_transactionWrote = false;
        m_transactionChangedMetadata = false;
        return;
    }
    if (m_inTransaction)
        throw Error(QStringLiteral("Una transazione è già attiva sulla connessione %1").arg(m_name));
    const bool firebird = m_alias.engine == Engine::Firebird;
    const bool readOnly = access == Access::ReadOnly && firebird;
    if (readOnly) detail::SetNextTransactionReadOnly(Connection().driver()->handle(), true);
    if (firebird) detail::SetNextTransactionExplicit(Connection().driver()->handle(), true);
    const bool started = Connection().transaction();
    if (firebird) detail::SetNextTransactionExplicit(QVariant(), false);
    if (readOnly) detail::SetNextTransactionReadOnly(QVariant(), false);
    Check(started, QString());
    m_inTransaction = true;
    side.editing = editing;
    side.number = ++transactionCounter;
    m_transactionWrote = false;
    m_transactionChangedMetadata = false;
    if (firebird) {
        Prepared &prepared = PreparedOf(this);
        // Dropped by the look below.
        if (SchemaChanged(Connection(), prepared, prepared.stampQuery)) prepared.stale = true;
        DropStaleStatements();
    }
}

namespace {

// Ends a posting's transaction beside the editors': the statements run in theirs again, with
// what it had written. Returns the server's words for a failure, empty on success.
QString EndBesideEditing(const Database &database, bool commit, bool &wrote, bool &changedMetadata)
{
    Side &side = SideOf(&database);
    const QString failure = detail::EndBeside(database.Connection().driver()->handle(), commit);
    if (side.editorsServerNumber >= 0) {
        const std::lock_guard lock(detail::editorsMutex);
        detail::editorsHolding.erase(side.editorsServerNumber);
        side.editorsServerNumber = -1;
    }
    if (failure.isEmpty() && commit && changedMetadata) ++metadataChanges;
    side.beside = false;
    side.number = side.editingNumber;
    wrote = side.editingWrote;
    changedMetadata = side.editingChangedMetadata;
    return failure;
}

} // namespace

void Database::Commit()
{
    if (SideOf(this).beside) {
        // Cursors read in it end with it; the editors' own open again where they stood.
        FinishCursors();
        KeepStatementsPastTransaction();
        const QString failure =
            EndBesideEditing(*this, true, m_transactionWrote, m_transactionChangedMetadata);
        m_lastCommitted = failure.isEmpty();
        if (failure.isEmpty()) return;
        PreparedOf(this).stale = true;
        m_seenMetadataChanges = ~quint64(0);
        DropStaleStatements();
        ThrowCommitFailure(ServerErrorOfText(failure));
    }
    if (!m_inTransaction) return;
    FinishCursors();
    if (GetEngine() == Engine::Firebird) KeepStatementsPastTransaction();
    QSqlDatabase connection = Connection();
    const bool ok = connection.commit();
    // The client's stand-in rolled back a transaction whose commit the server refused (see
    // FirebirdTransactions.cpp). What was prepared for it is prepared afresh, in case a reply lost
    // with the connection left it open after all.
    if (!ok && GetEngine() == Engine::Firebird) {
        PreparedOf(this).stale = true;
        m_seenMetadataChanges = ~quint64(0);
        DropStaleStatements();
    }
    // What it changed is seen by the other connections from now on.
    if (ok && m_transactionChangedMetadata) ++metadataChanges;
    // The Firebird driver forgets its transaction even when the commit fails; SQLite keeps it
    // open for a rollback.
    if (ok || m_alias.engine == Engine::Firebird) {
        m_inTransaction = false;
        SideOf(this).editing = false;
        m_transactionWrote = false;
        m_lastCommitted = ok;
        Q_EMIT TransactionEnded(ok);
    }
    if (!ok && GetEngine() == Engine::Firebird) ThrowCommitFailure(ServerError(connection.lastError()));
    Check(ok, QString());
}

void Database::Rollback()
{
    if (SideOf(this).beside) {
        FinishCursors();
        KeepStatementsPastTransaction();
        const QString failure =
            EndBesideEditing(*this, false, m_transactionWrote, m_transactionChangedMetadata);
        m_lastCommitted = false;
        if (!failure.isEmpty()) throw ServerErrorOfText(failure);
        return;
    }
    if (!m_inTransaction) return;
    FinishCursors();
    if (GetEngine() == Engine::Firebird) KeepStatementsPastTransaction();
    QSqlDatabase connection = Connection();
    const bool ok = connection.rollback();
    if (!ok && GetEngine() == Engine::Firebird) DropStatements();
    m_inTransaction = false;
    SideOf(this).editing = false;
    m_transactionWrote = false;
    m_lastCommitted = false;
    Q_EMIT TransactionEnded(false);
    Check(ok, QString());
}

int Database::ExecSQL(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = Execute(sql, params, true, true);
    const int rows = IsDefinition(sql) ? 0 : query.numRowsAffected();
    // A kept statement is then free for its next run (and holds no cursor on SQLite).
    query.finish();
    return rows;
}

QVariant Database::SelectValue(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = Execute(sql, params, true, true);
    const bool found = query.next();
    // A fetch that fails (a row another workstation holds, read WITH LOCK) ends the rows as the
    // last row does: told apart only by the error it leaves.
    if (!found && query.lastError().isValid()) throw ServerError(query.lastError());
    const QVariant value = found ? query.value(0) : QVariant();
    query.finish();
    return value;
}

qint64 Database::ChangeCount()
{
    if (GetEngine() != Engine::SQLite) return -1;
    return SelectValue(QStringLiteral("SELECT total_changes()")).toLongLong();
}

QSqlQuery Database::Prepare(const QString &sql)
{
    Open();
    if (m_inTransaction && !OnlyReads(sql)) m_transactionWrote = true;
    if (ChangesMetadata(sql)) MetadataChanged();
    QSqlQuery query(Connection());
    if (!query.prepare(sql)) throw ServerError(query.lastError());
    return query;
}

QSqlQuery Database::Run(const QString &sql, const QVariantList &params, bool forwardOnly)
{
    return Execute(sql, params, forwardOnly, false);
}

QSqlQuery Database::Execute(const QString &sql, const QVariantList &params, bool forwardOnly, bool finished)
{
    Open();
    if (CommitsOnItsOwn(sql)) {
        // The Firebird driver commits the transaction it opens around such a statement without
        // looking at the outcome, and a refused commit is rolled back in silence (see
        // FirebirdTransactions.cpp): the write would be reported done while nothing was stored.
        // In a transaction of its own, a refusal or a lost reply is told as for any other.
        Transaction own(*this);
        QSqlQuery query = Execute(sql, params, forwardOnly, finished);
        own.Commit();
        return query;
    }
    if (m_inTransaction && !OnlyReads(sql)) m_transactionWrote = true;
    if (ChangesMetadata(sql)) {
        // Firebird refuses to change a table that a prepared statement uses, SQLite one that a
        // statement still reads; and what was prepared may no longer fit the tables. The browsing
        // attachment holds on to the tables it read even after its statements are released (a
        // DROP TABLE then does nothing): it is opened again when next wanted, and the datasets'
        // cursors open again where they were.
        DropStatements();
        if (GetEngine() == Engine::Firebird) {
            FinishReads();
            CloseBrowseConnection();
        } else if (StartsWithWord(sql, {QLatin1String("DROP")})) {
            // Any statement of the connection still reading (a list half read by another window)
            // makes SQLite refuse a DROP ("database table is locked").
            FinishReads();
        }
        QSqlQuery query = RunOn(Connection(), sql, params, forwardOnly);
        ClearMetadata();
        MetadataChanged();
        return query;
    }
    const bool onBrowse = forwardOnly && ReadsOnBrowse(sql);
    if (onBrowse && !m_inTransaction) LookForSchemaChange(BrowseConnection(), PreparedOf(this), this);
    DropStaleStatements();
    if (onBrowse) return RunKept(m_browseStatements, BrowseConnection(), sql, params);
    if (forwardOnly && KeepsStatements(finished)) return RunKept(m_statements, Connection(), sql, params);
    return RunOn(Connection(), sql, params, forwardOnly);
}

// Firebird: a statement that writes (rows, the metadata, index statistics), run with no
// transaction open. A SELECT is left to the driver's own transaction, which costs less: it may
// call a procedure that writes, but units of work that do run in transactions of their own.
bool Database::CommitsOnItsOwn(const QString &sql) const
{
    return GetEngine() == Engine::Firebird && !m_inTransaction && !OnlyReads(sql);
}

// A read that takes no lock and no generator value, calls no procedure (which may write), uses
// nothing of its own attachment or transaction (context variables), and that no write of the open
// transaction can concern: it sees the same committed rows on the browsing attachment, whose
// read-only transactions cost nothing to keep.
bool Database::ReadsOnBrowse(const QString &sql) const
{
    static const QRegularExpression writes(
        QStringLiteral("\\b(WITH\\s+LOCK|FOR\\s+UPDATE|GEN_ID|NEXT\\s+VALUE|RDB\\$[GS]ET_CONTEXT|"
                       "CURRENT_CONNECTION|CURRENT_TRANSACTION)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return GetEngine() == Engine::Firebird && !(m_inTransaction && m_transactionWrote) && OnlyReads(sql) &&
           !CallsProcedure(sql) && !writes.match(sql).hasMatch();
}

// Firebird: a statement prepared outside a transaction would keep the one the driver opens
// around it; one prepared inside runs in each later transaction of the connection. SQLite: a
// statement is done with its transaction, and lets the connection see later commits, only once
// reset, so only a statement whose caller here finishes it is kept (a result handed out may be
// dropped half read).
bool Database::KeepsStatements(bool finished) const
{
    return GetEngine() == Engine::Firebird ? m_inTransaction : finished;
}

QSqlQuery Database::RunKept(Statements &kept, const QSqlDatabase &connection, const QString &sql,
                            const QVariantList &params)
{
    auto found = kept.find(sql);
    if (found == kept.end()) {
        const detail::PositionalSql positional = detail::ToPositional(sql);
        // Without values ":name" is the statement's own text (procedure bodies), sent as written.
        if (params.isEmpty() && !positional.names.isEmpty()) return RunOn(connection, sql, params, true);
        auto statement = std::make_shared<Statement>();
        statement->needed = ValueIndexes(positional.names, true, statement->valueIndex);
        if (statement->needed != params.size()) throw ParameterCountError(statement->needed, params.size());
        statement->query = QSqlQuery(connection);
        statement->query.setForwardOnly(true);
        if (!statement->query.prepare(positional.sql)) throw ServerError(statement->query.lastError());
        if (kept.size() >= KeptStatements) kept.clear();
        found = kept.insert(sql, statement);
    } else if (BeingRead(found.value()->query)) {
        // The same text run again while an earlier result may still be read (a caller that
        // stops half way leaves it so): that result stays as it is.
        return RunOn(connection, sql, params, true);
    }
    const std::shared_ptr<Statement> statement = found.value();
    if (statement->needed != params.size()) throw ParameterCountError(statement->needed, params.size());
    QSqlQuery &query = statement->query;
    const bool fresh = !statement->ran;
    statement->ran = true;
    BindInOrder(query, params, &statement->valueIndex);
    if (query.exec()) {
        // The caller's handle shares the kept statement's result (as QSqlQuery copies do).
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return query;
        QT_WARNING_POP
    }
    const Error error = ServerError(query.lastError());
    kept.remove(sql);
    // A statement kept from before may have gone stale (a table another connection changed):
    // prepared again, it runs as it would have the first time. A failure the server tells by
    // kind (a duplicate, a conflict, a lost connection) is the statement's own.
    if (fresh || error.Fault() != ServerFault::None) throw error;
    return RunKept(kept, connection, sql, params);
}

// SQLite's working tables come and go with every document: they concern no Firebird statement.
void Database::MetadataChanged()
{
    if (GetEngine() != Engine::Firebird) return;
    ++metadataChanges;
    if (m_inTransaction) m_transactionChangedMetadata = true;
}

// Firebird: after a change of the metadata anywhere in the program the statements kept from
// before are prepared again (SQLite prepares its own again when the schema changes).
void Database::DropStaleStatements()
{
    const quint64 changes = metadataChanges.load();
    if (changes == m_seenMetadataChanges && (GetEngine() != Engine::Firebird || !PreparedOf(this).stale))
        return;
    m_seenMetadataChanges = changes;
    if (GetEngine() != Engine::Firebird) return;
    DropStatements();
    m_browseStatements.clear();
    Prepared &prepared = PreparedOf(this);
    ++prepared.generation;
    if (!prepared.stale) return;
    // A change of the schema that another attachment committed, or a failed commit: the
    // datasets' statements and what was read of the metadata go too.
    prepared.stale = false;
    ClearMetadata();
    FinishReads();
}

// Firebird: the kept statements run in the next transaction of the connection (see
// FirebirdTransactions.cpp), except one whose result a caller may still be reading: its cursor
// ends with the transaction, and it goes when that result goes.
void Database::KeepStatementsPastTransaction()
{
    for (auto kept = m_statements.begin(); kept != m_statements.end();) {
        if (BeingRead(kept.value()->query))
            kept = m_statements.erase(kept);
        else
            ++kept;
    }
}

void Database::DropStatements()
{
    // Released, with their cursors, unless a caller still holds a result of one: then it goes
    // when that result goes, as it would have without being kept.
    m_statements.clear();
}

// Prepared again (in the same object) when the schema has changed since, when a commit failed,
// and, on Firebird, when it is asked for outside a transaction after being handed out in one, or
// the other way round: the driver runs a statement prepared in a transaction with that
// transaction's handle, which outside any transaction is a dead one, and a read prepared outside
// one in a transaction of its own, which does not see the open transaction's writes.
QSqlQuery &Database::Cached(const QString &sql)
{
    const bool firebird = GetEngine() == Engine::Firebird;
    if (firebird && !m_inTransaction && Connected())
        LookForSchemaChange(BrowseConnection(), PreparedOf(this), this);
    if (firebird) DropStaleStatements();
    Prepared &prepared = PreparedOf(this);
    std::shared_ptr<QSqlQuery> &query = m_cached[sql];
    if (!query) query = std::make_shared<QSqlQuery>();
    Prepared::Entry &entry = prepared.cached[query.get()];
    if (!entry.prepared || entry.generation != prepared.generation || !Connected() ||
        (firebird && entry.inTransaction != m_inTransaction)) {
        entry.prepared = false;
        *query = QSqlQuery();
        *query = Prepare(sql);
        entry = {true, prepared.generation, m_inTransaction};
    }
    return *query;
}

QSqlQuery &Database::CachedRead(const QString &sql)
{
    Open();
    if (GetEngine() != Engine::Firebird || (m_inTransaction && m_transactionWrote)) return Cached(sql);
    if (!m_inTransaction) LookForSchemaChange(BrowseConnection(), PreparedOf(this), this);
    DropStaleStatements();
    Prepared &prepared = PreparedOf(this);
    std::shared_ptr<QSqlQuery> &query = m_cachedBrowse[sql];
    if (!query) query = std::make_shared<QSqlQuery>();
    Prepared::Entry &entry = prepared.cached[query.get()];
    if (!entry.prepared || entry.generation != prepared.generation) {
        entry.prepared = false;
        *query = QSqlQuery();
        QSqlQuery browse(BrowseConnection());
        browse.setForwardOnly(true);
        if (!browse.prepare(sql)) throw ServerError(browse.lastError());
        *query = std::move(browse);
        entry = {true, prepared.generation, false};
    }
    return *query;
}

QSqlQuery Database::Browse(const QString &sql, const QVariantList &params, bool &inTransaction)
{
    Open();
    if (BrowsesInTransaction(sql)) {
        inTransaction = m_inTransaction;
        return Run(sql, params, true);
    }
    inTransaction = false;
    if (!m_inTransaction) LookForSchemaChange(BrowseConnection(), PreparedOf(this), this);
    // A dataset opened again runs the statement kept from its last opening.
    DropStaleStatements();
    return RunKept(m_browseStatements, BrowseConnection(), sql, params);
}

QSqlQuery Database::PrepareBrowse(const QString &sql, bool &inTransaction)
{
    Open();
    if (BrowsesInTransaction(sql)) {
        inTransaction = m_inTransaction;
        return Prepare(sql);
    }
    inTransaction = false;
    QSqlQuery query(BrowseConnection());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) throw ServerError(query.lastError());
    return query;
}

// SQLite keeps one connection (its transactions are short and local).
bool Database::BrowsesInTransaction(const QString &sql) const
{
    return GetEngine() != Engine::Firebird || (m_inTransaction && m_transactionWrote) || CallsProcedure(sql);
}

QSqlDatabase Database::BrowseConnection()
{
    QSqlDatabase browse = QSqlDatabase::contains(m_browseConnectionName)
                              ? QSqlDatabase::database(m_browseConnectionName, false)
                              : QSqlDatabase::cloneDatabase(Connection(), m_browseConnectionName);
    if (browse.isOpen()) return browse;
    const QSqlDatabase main = Connection();
    browse.setDatabaseName(main.databaseName());
    browse.setUserName(main.userName());
    browse.setPassword(main.password());
    browse.setConnectOptions(main.connectOptions());
    if (!browse.open())
        throw Error(QStringLiteral("Impossibile aprire il database %1 (%2): %3")
                        .arg(m_name, main.databaseName(), SqlErrorText(browse.lastError())));
    detail::SetBrowseAttachment(browse.driver()->handle(), true);
    return browse;
}

void Database::CloseBrowseConnection()
{
    if (!QSqlDatabase::contains(m_browseConnectionName)) return;
    QSqlDatabase browse = QSqlDatabase::database(m_browseConnectionName, false);
    if (!browse.isOpen()) return;
    Prepared &prepared = PreparedOf(this);
    Release(prepared, m_cachedBrowse);
    prepared.browseStampQuery.reset();
    m_browseStatements.clear();
    detail::SetBrowseAttachment(browse.driver()->handle(), false);
    browse.close();
}

void Database::ClearMetadata()
{
    m_primaryKeys.clear();
    m_binaryColumns.clear();
    m_indexes.clear();
    m_columns.clear();
}

QSqlQuery Database::RunOn(const QSqlDatabase &connection, const QString &sql, const QVariantList &params,
                          bool forwardOnly)
{
    QSqlQuery query(connection);
    query.setForwardOnly(forwardOnly);
    // Without values ":name" is sent as written: procedure bodies use it for their own variables.
    // A "?" without its value would be taken as null, so the count is checked either way.
    const detail::PositionalSql positional = detail::ToPositional(sql);
    QList<int> valueIndex;
    const int needed = ValueIndexes(positional.names, !params.isEmpty(), valueIndex);
    if (needed != params.size()) throw ParameterCountError(needed, params.size());
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        if (!query.prepare(positional.sql)) throw ServerError(query.lastError());
        for (int index : valueIndex)
            query.addBindValue(params.at(index));
        ok = query.exec();
    }
    if (!ok) throw ServerError(query.lastError());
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
    while (Avanti(query))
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
    while (Avanti(query))
        fields << query.value(0).toString().trimmed();
    if (fields.isEmpty())
        throw Error(QStringLiteral("Indice %1 non trovato nella tabella %2").arg(indexName, table));
    return fields;
}

QSet<QString> Database::BinaryColumns(const QString &table)
{
    const QString key = table.toUpper();
    const auto cached = m_binaryColumns.constFind(key);
    if (cached != m_binaryColumns.constEnd()) return cached.value();
    QSet<QString> columns;
    // SQLite declares them as BLOB, which the column's declared type already says.
    if (GetEngine() == Engine::Firebird) {
        QSqlQuery query = Run(QStringLiteral("SELECT rf.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS rf "
                                             "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                             "WHERE rf.RDB$RELATION_NAME = ? AND f.RDB$FIELD_TYPE = 261 "
                                             "AND COALESCE(f.RDB$FIELD_SUB_TYPE, 0) <> 1"),
                              {key});
        while (Avanti(query))
            columns.insert(query.value(0).toString().trimmed());
    }
    m_binaryColumns.insert(key, columns);
    return columns;
}

QSqlRecord Database::Columns(const QString &table)
{
    const QString key = GetEngine() == Engine::Firebird ? table.toUpper() : table;
    const auto cached = m_columns.constFind(key);
    if (cached != m_columns.constEnd()) return cached.value();
    const QSqlRecord record = Connection().record(key);
    m_columns.insert(key, record);
    return record;
}

QList<QStringList> Database::Indexes(const QString &table)
{
    const QString key = table.toUpper();
    const auto cached = m_indexes.constFind(key);
    if (cached != m_indexes.constEnd()) return cached.value();
    QList<QStringList> indexes;
    const QStringList primaryKey = PrimaryKey(table);
    if (!primaryKey.isEmpty()) indexes << primaryKey;
    QSqlQuery query =
        GetEngine() == Engine::Firebird
            ? Run(QStringLiteral("SELECT i.RDB$INDEX_NAME, s.RDB$FIELD_NAME FROM RDB$INDICES i "
                                 "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                 "WHERE i.RDB$RELATION_NAME = ? AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0 "
                                 "ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"),
                  {key})
            : Run(QStringLiteral("SELECT il.name, ii.name FROM pragma_index_list(?) il, "
                                 "pragma_index_info(il.name) ii ORDER BY il.seq, ii.seqno"),
                  {table});
    QString current;
    QStringList fields;
    const auto add = [&] {
        if (!fields.isEmpty() && !indexes.contains(fields)) indexes << fields;
        fields.clear();
    };
    while (Avanti(query)) {
        const QString name = query.value(0).toString().trimmed();
        if (name != current) add();
        current = name;
        fields << query.value(1).toString().trimmed();
    }
    add();
    m_indexes.insert(key, indexes);
    return indexes;
}

bool Database::TableExists(const QString &table)
{
    const QVariant found =
        GetEngine() == Engine::Firebird
            ? SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                          {table.toUpper()})
            // The schema SQLite holds in memory, found by name as any statement finds a table,
            // instead of a scan of every table's stored definition.
            : SelectValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?, 'main')"), {table});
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
    connect(this, &Database::AboutToClose, dataset, &Dataset::DropCursor);
}

void Database::UnregisterDataset(Dataset *dataset)
{
    m_datasets.removeAll(dataset);
    disconnect(this, nullptr, dataset, nullptr);
}

void Database::FinishReads()
{
    DropStatements();
    const QList<Dataset *> datasets = m_datasets;
    for (Dataset *dataset : datasets)
        dataset->ReleaseStatements();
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

namespace {

// The values a prepared statement runs with, as its driver reads them; the list is the result's
// own (QSqlResult keeps it protected for drivers).
struct BoundValues : QSqlResult {
    static QVariantList &Of(const QSqlResult *result) { return (result->*(&BoundValues::boundValues))(); }
};

} // namespace

bool InEditingTransaction(const Database &database)
{
    const Side &side = SideOf(&database);
    return database.InTransaction() && side.editing && !side.beside;
}

bool BesideEditing(const Database &database)
{
    return SideOf(&database).beside;
}

void SetEditingWindow(Database &database, const QString &title, bool open)
{
    QStringList &windows = SideOf(&database).windows;
    windows.removeOne(title);
    if (open) windows.append(title);
}

namespace detail {

quint64 CurrentTransaction(const Database &database)
{
    return database.InTransaction() ? SideOf(&database).number : 0;
}

void NextIsEditing(Database &database)
{
    SideOf(&database).nextEditing = true;
}

void NextIsBeside(Database &database)
{
    SideOf(&database).nextBeside = true;
}

} // namespace detail

void BindInOrder(QSqlQuery &query, const QVariantList &params, const QList<int> *order)
{
    const int count = order ? int(order->size()) : int(params.size());
    const QSqlResult *result = query.result();
    // Positional values were bound before (a prepare clears them), so the driver knows them by
    // place: only the values change.
    if (count > 0 && result) {
        QVariantList &values = BoundValues::Of(result);
        if (values.size() == count) {
            for (int i = 0; i < count; ++i)
                values[i] = params.at(order ? order->at(i) : i);
            return;
        }
    }
    for (int i = 0; i < count; ++i)
        query.bindValue(i, params.at(order ? order->at(i) : i));
}

void Exec(QSqlQuery &query, const QVariantList &params)
{
    BindInOrder(query, params);
    if (!query.exec()) throw ServerError(query.lastError());
}

} // namespace db
