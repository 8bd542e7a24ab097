// Transaction options of every Firebird transaction of the program.
//
// Qt's Firebird driver starts its transactions (explicit ones and the one it opens around a
// statement run outside a transaction) without a parameter block, and Firebird then gives a
// snapshot that waits on locks. Under a snapshot a connection does not see what another one
// committed after its transaction began, and writing such a row fails with an update conflict:
// the main connection's long editing transaction would clash with the counters and procedures
// committed on the System connection. Waiting on locks would also hang the program for good when
// its two connections touch the same row. The driver looks up isc_start_transaction when it is
// loaded, so the definition below, part of the program, takes the place of the client library's
// and supplies read committed (newest committed versions, no wait) to every transaction that
// comes without options of its own.
//
// A connection may instead wait a few seconds for a row another connection is changing (see
// SetLockTimeout): the counters' connection does, so that workstations taking the same counter
// queue on the row inside the server instead of failing and trying again. Attachments that only browse (the
// cursors of datasets) are registered here and get read-only read committed transactions instead: those cost
// the server nothing to keep open and never hold back the collection of old record versions.
//
// Statements outlive their transactions. The driver's result copies the transaction handle it is
// prepared in and runs with that copy ever after, so once the connection's explicit transaction
// has ended a statement prepared in it would run with a dead handle, and preparing statements
// again in every transaction costs the server as much as running them. The explicit transaction
// of each attachment is therefore known here: a statement that runs with the handle of an ended
// one gets the attachment's open explicit transaction written into the result's own copy. A live
// handle, or one of a transaction the driver opened around a single statement, is never replaced.
//
// The driver keeps one transaction per connection, and on the main one that is the editors' shared
// transaction, which lives from one "Conferma" or "Annulla" to the next. A posting must commit its
// own work whatever the editors hold, so it runs in a second transaction of the same attachment
// (Firebird allows several): started here beside the explicit one, it takes the explicit one's
// place in every statement the attachment runs until it ends, and the editors' transaction then
// goes on untouched.

#include "platform/db/FirebirdStatus.h"

#include <ibase.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The layout isc_start_multiple expects for each database of a transaction.
struct TransactionDatabase {
    isc_db_handle *database;
    ISC_LONG optionsLength;
    const ISC_SCHAR *options;
};

const ISC_SCHAR ReadCommitted[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
const ISC_SCHAR ReadOnlyCommitted[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                       isc_tpb_rec_version, isc_tpb_nowait};

std::mutex browseMutex;
std::vector<isc_db_handle> browseAttachments;

// The attachment whose next transaction, started on this thread, only reads.
thread_local isc_db_handle readOnlyNext = 0;

bool IsBrowseAttachment(const isc_db_handle *database)
{
    if (database == nullptr) return false;
    const std::lock_guard lock(browseMutex);
    return std::find(browseAttachments.begin(), browseAttachments.end(), *database) !=
           browseAttachments.end();
}

// Read committed that waits on locks for at most the given seconds (a little-endian count).
struct WaitingOptions {
    ISC_SCHAR bytes[11];

    explicit WaitingOptions(int seconds)
        : bytes{isc_tpb_version3,
                isc_tpb_write,
                isc_tpb_read_committed,
                isc_tpb_rec_version,
                isc_tpb_wait,
                isc_tpb_lock_timeout,
                4,
                ISC_SCHAR(seconds & 0xff),
                ISC_SCHAR((seconds >> 8) & 0xff),
                ISC_SCHAR((seconds >> 16) & 0xff),
                ISC_SCHAR((seconds >> 24) & 0xff)}
    {
    }
};

// The connections that wait on locks, by the client library's handle of their attachment.
std::mutex waitingMutex;
std::map<isc_db_handle, WaitingOptions> waitingConnections;

// The explicit transactions (the connection's own, not one the driver opens around a statement)
// that are open, by attachment and by handle, and those that ended, with their attachment. Handles
// come from a counter of the client library and are not given out again; the oldest ended ones are
// forgotten, and a statement idle that long fails once on its dead handle and is prepared again.
std::mutex explicitMutex;
std::map<isc_db_handle, isc_tr_handle> openExplicit;
std::map<isc_tr_handle, isc_db_handle> openExplicitAttachment;
std::map<isc_tr_handle, isc_db_handle> endedExplicit;
std::deque<isc_tr_handle> endedOrder;
constexpr std::size_t RememberedEnds = 4096;

// The attachment whose next transaction, started on this thread, is the connection's explicit one.
thread_local isc_db_handle explicitNext = 0;

void ExplicitStarted(isc_db_handle attachment, isc_tr_handle transaction)
{
    const std::lock_guard lock(explicitMutex);
    const auto previous = openExplicit.find(attachment);
    if (previous != openExplicit.end()) openExplicitAttachment.erase(previous->second);
    openExplicit[attachment] = transaction;
    openExplicitAttachment[transaction] = attachment;
}

// After a commit or rollback: an explicit transaction that ended is remembered as such; one whose
// end failed is forgotten (the driver drops its handle either way) but never taken for ended, as
// the server may still hold it open.
void TransactionEnded(isc_tr_handle transaction, bool ended)
{
    if (transaction == 0) return;
    const std::lock_guard lock(explicitMutex);
    const auto open = openExplicitAttachment.find(transaction);
    if (open == openExplicitAttachment.end()) return;
    const isc_db_handle attachment = open->second;
    openExplicitAttachment.erase(open);
    openExplicit.erase(attachment);
    if (!ended) return;
    endedExplicit[transaction] = attachment;
    endedOrder.push_back(transaction);
    if (endedOrder.size() > RememberedEnds) {
        endedExplicit.erase(endedOrder.front());
        endedOrder.pop_front();
    }
}

// Replaces the handle of an ended explicit transaction with the open explicit transaction of its
// attachment, if there is one. Returns whether it did.
bool RenewTransaction(isc_tr_handle *transaction)
{
    if (transaction == nullptr || *transaction == 0) return false;
    const std::lock_guard lock(explicitMutex);
    if (endedExplicit.empty()) return false;
    const auto ended = endedExplicit.find(*transaction);
    if (ended == endedExplicit.end()) return false;
    const auto open = openExplicit.find(ended->second);
    if (open == openExplicit.end()) return false;
    *transaction = open->second;
    return true;
}

// Transactions started beside an attachment's explicit one (see StartBeside): the statements the
// driver runs with the explicit one's handle run in the transaction beside it while it is open.
std::mutex besideMutex;
std::map<isc_tr_handle, isc_tr_handle> besideOf;

// The handle a statement prepared with `transaction` runs with now. The result's own copy is left
// as it is: once the transaction beside ends, the statement runs in the explicit one again.
isc_tr_handle RunningHandle(const isc_tr_handle *transaction)
{
    if (transaction == nullptr || *transaction == 0) return transaction ? *transaction : 0;
    const std::lock_guard lock(besideMutex);
    const auto found = besideOf.find(*transaction);
    return found == besideOf.end() ? *transaction : found->second;
}

// The client library's own definition of a function that this file defines in its place.
template <typename Function> Function ClientFunction(const char *name)
{
    void *found = dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::fprintf(stderr, "Libreria client di Firebird senza %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

isc_db_handle AttachmentOf(const QVariant &driverHandle)
{
    // The Firebird driver hands out its attachment handle as an isc_db_handle.
    if (driverHandle.metaType() != QMetaType::fromType<isc_db_handle>()) return 0;
    return *static_cast<const isc_db_handle *>(driverHandle.constData());
}

} // namespace

extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                                              short count, ...)
{
    std::vector<TransactionDatabase> databases(count > 0 ? count : 0);
    // Copies of the options of waiting connections, so that no lock is held while the
    // transaction starts; reserved so that the entries do not move.
    std::vector<WaitingOptions> waiting;
    waiting.reserve(databases.size());
    va_list args;
    va_start(args, count);
    for (TransactionDatabase &entry : databases) {
        entry.database = va_arg(args, isc_db_handle *);
        entry.optionsLength = va_arg(args, int);
        entry.options = va_arg(args, const ISC_SCHAR *);
        if (entry.optionsLength == 0 || entry.options == nullptr) {
            const bool browse =
                IsBrowseAttachment(entry.database) ||
                (entry.database != nullptr && readOnlyNext != 0 && *entry.database == readOnlyNext);
            entry.options = browse ? ReadOnlyCommitted : ReadCommitted;
            entry.optionsLength = browse ? sizeof ReadOnlyCommitted : sizeof ReadCommitted;
            if (browse || entry.database == nullptr) continue;
            std::lock_guard lock(waitingMutex);
            const auto found = waitingConnections.find(*entry.database);
            if (found == waitingConnections.end()) continue;
            entry.options = waiting.emplace_back(found->second).bytes;
            entry.optionsLength = sizeof found->second.bytes;
        }
    }
    va_end(args);
    const ISC_STATUS result = isc_start_multiple(status, transaction, count, databases.data());
    if (result == 0 && count == 1 && explicitNext != 0 && databases[0].database != nullptr &&
        *databases[0].database == explicitNext)
        ExplicitStarted(explicitNext, *transaction);
    return result;
}

// A commit the server refuses (a trigger on commit raising an error, a change of the metadata
// that another attachment's statement blocks) leaves the transaction open on the server, with its
// row and metadata locks, and the driver forgets its handle all the same: it is rolled back here,
// where the handle is still known, and the caller gets the commit's own failure. A commit whose
// reply never came (the connection broke) may have been done or not: the rollback then fails on
// the dead attachment, and nothing runs in that transaction again.
extern "C" ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS *status, isc_tr_handle *transaction)
{
    static const auto commit = ClientFunction<decltype(&isc_commit_transaction)>("isc_commit_transaction");
    static const auto rollback =
        ClientFunction<decltype(&isc_rollback_transaction)>("isc_rollback_transaction");
    const isc_tr_handle handle = transaction ? *transaction : 0;
    const ISC_STATUS result = commit(status, transaction);
    if (result == 0 || handle == 0) {
        TransactionEnded(handle, result == 0);
        return result;
    }
    ISC_STATUS_ARRAY rollbackStatus;
    isc_tr_handle open = handle;
    const bool rolledBack = rollback(rollbackStatus, &open) == 0;
    TransactionEnded(handle, rolledBack);
    if (rolledBack) *transaction = 0;
    return result;
}

extern "C" ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS *status, isc_tr_handle *transaction)
{
    static const auto rollback =
        ClientFunction<decltype(&isc_rollback_transaction)>("isc_rollback_transaction");
    const isc_tr_handle handle = transaction ? *transaction : 0;
    const ISC_STATUS result = rollback(status, transaction);
    TransactionEnded(handle, result == 0);
    return result;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS *status, isc_tr_handle *transaction,
                                                  isc_stmt_handle *statement, unsigned short dialect,
                                                  const XSQLDA *input)
{
    static const auto execute = ClientFunction<decltype(&isc_dsql_execute)>("isc_dsql_execute");
    RenewTransaction(transaction);
    isc_tr_handle running = RunningHandle(transaction);
    return execute(status, transaction && running != *transaction ? &running : transaction, statement,
                   dialect, input);
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS *status, isc_tr_handle *transaction,
                                                   isc_stmt_handle *statement, unsigned short dialect,
                                                   const XSQLDA *input, const XSQLDA *output)
{
    static const auto execute = ClientFunction<decltype(&isc_dsql_execute2)>("isc_dsql_execute2");
    RenewTransaction(transaction);
    isc_tr_handle running = RunningHandle(transaction);
    return execute(status, transaction && running != *transaction ? &running : transaction, statement,
                   dialect, input, output);
}

// The driver writes a blob value before it runs the statement, and reads one after, with the
// same copy of the handle.
extern "C" ISC_STATUS ISC_EXPORT isc_create_blob2(ISC_STATUS *status, isc_db_handle *database,
                                                  isc_tr_handle *transaction, isc_blob_handle *blob,
                                                  ISC_QUAD *id, short length, const ISC_SCHAR *options)
{
    static const auto create = ClientFunction<decltype(&isc_create_blob2)>("isc_create_blob2");
    RenewTransaction(transaction);
    isc_tr_handle running = RunningHandle(transaction);
    return create(status, database, transaction && running != *transaction ? &running : transaction, blob, id,
                  length, options);
}

extern "C" ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS *status, isc_db_handle *database,
                                                isc_tr_handle *transaction, isc_blob_handle *blob,
                                                ISC_QUAD *id, ISC_USHORT length, const ISC_UCHAR *options)
{
    static const auto open = ClientFunction<decltype(&isc_open_blob2)>("isc_open_blob2");
    RenewTransaction(transaction);
    isc_tr_handle running = RunningHandle(transaction);
    return open(status, database, transaction && running != *transaction ? &running : transaction, blob, id,
                length, options);
}

namespace db::detail {

// Called when a connection opens, so that the linker keeps this file in every program.
void UseReadCommittedTransactions() {}

void SetLockTimeout(const QVariant &driverHandle, int seconds)
{
    const isc_db_handle attachment = AttachmentOf(driverHandle);
    if (attachment == 0) return;
    std::lock_guard lock(waitingMutex);
    waitingConnections.erase(attachment);
    if (seconds > 0) waitingConnections.emplace(attachment, WaitingOptions(seconds));
}

// The next transaction that this thread starts on the attachment only reads (none: 0 handle):
// read only, read committed costs the server no write at its start or end.
void SetNextTransactionReadOnly(const QVariant &driverHandle, bool readOnly)
{
    readOnlyNext = readOnly ? AttachmentOf(driverHandle) : 0;
}

// The next transaction that this thread starts on the attachment is the connection's explicit one
// (none: 0 handle), which statements prepared in an earlier one of the attachment then run in.
void SetNextTransactionExplicit(const QVariant &driverHandle, bool isExplicit)
{
    explicitNext = isExplicit ? AttachmentOf(driverHandle) : 0;
}

// Starts a transaction beside the attachment's open explicit one (the editors' shared one), with
// the options its connection gives every transaction, and runs the attachment's statements in it
// until EndBeside. Returns the server's words for a failure, empty on success.
QString StartBeside(const QVariant &driverHandle, bool readOnly)
{
    isc_db_handle attachment = AttachmentOf(driverHandle);
    isc_tr_handle outer = 0;
    {
        const std::lock_guard lock(explicitMutex);
        const auto open = openExplicit.find(attachment);
        if (attachment != 0 && open != openExplicit.end()) outer = open->second;
    }
    if (outer == 0) return QStringLiteral("nessuna transazione aperta sulla connessione");
    ISC_STATUS_ARRAY status;
    isc_tr_handle beside = 0;
    readOnlyNext = readOnly ? attachment : 0;
    const ISC_STATUS result = isc_start_transaction(status, &beside, 1, &attachment, 0, nullptr);
    readOnlyNext = 0;
    if (result != 0) return db::FirebirdStatusText(status);
    const std::lock_guard lock(besideMutex);
    besideOf[outer] = beside;
    return {};
}

// Commits or rolls back the transaction beside the attachment's explicit one; the statements run
// in the explicit one again either way. A commit the server refuses is rolled back (see
// isc_commit_transaction above). Returns the server's words for a failure, empty on success.
QString EndBeside(const QVariant &driverHandle, bool commit)
{
    const isc_db_handle attachment = AttachmentOf(driverHandle);
    isc_tr_handle outer = 0;
    {
        const std::lock_guard lock(explicitMutex);
        const auto open = openExplicit.find(attachment);
        if (attachment != 0 && open != openExplicit.end()) outer = open->second;
    }
    isc_tr_handle beside = 0;
    {
        const std::lock_guard lock(besideMutex);
        const auto found = besideOf.find(outer);
        if (found == besideOf.end()) return {};
        beside = found->second;
        besideOf.erase(found);
    }
    ISC_STATUS_ARRAY status;
    const ISC_STATUS result =
        commit ? isc_commit_transaction(status, &beside) : isc_rollback_transaction(status, &beside);
    return result == 0 ? QString() : db::FirebirdStatusText(status);
}

// The attachment closes: its transactions are of no more use to any statement.
void ForgetTransactions(const QVariant &driverHandle)
{
    const isc_db_handle attachment = AttachmentOf(driverHandle);
    if (attachment == 0) return;
    const std::lock_guard lock(explicitMutex);
    const auto open = openExplicit.find(attachment);
    if (open != openExplicit.end()) {
        openExplicitAttachment.erase(open->second);
        openExplicit.erase(open);
    }
    std::erase_if(endedExplicit, [&](const auto &entry) { return entry.second == attachment; });
    std::erase_if(endedOrder, [&](isc_tr_handle handle) { return !endedExplicit.contains(handle); });
}

void CloseServerCursor(const QSqlQuery &query)
{
    if (query.driver() == nullptr || query.driver()->dbmsType() != QSqlDriver::Interbase ||
        query.result() == nullptr)
        return;
    const QVariant handle = query.result()->handle();
    // The driver hands out its statement handle as an isc_stmt_handle.
    if (handle.metaType() != QMetaType::fromType<isc_stmt_handle>()) return;
    isc_stmt_handle statement = *static_cast<const isc_stmt_handle *>(handle.constData());
    if (statement == 0) return;
    // A cursor already closed (a statement that returns no rows) is left as it is.
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &statement, DSQL_close);
}

// The driver's handle (QSqlDriver::handle) of an open attachment that only reads.
void SetBrowseAttachment(const QVariant &driverHandle, bool browse)
{
    const isc_db_handle attachment = AttachmentOf(driverHandle);
    if (attachment == 0) return;
    const std::lock_guard lock(browseMutex);
    browseAttachments.erase(std::remove(browseAttachments.begin(), browseAttachments.end(), attachment),
                            browseAttachments.end());
    if (browse) browseAttachments.push_back(attachment);
}

} // namespace db::detail
