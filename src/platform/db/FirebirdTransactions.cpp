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

#include <ibase.h>

#include <QVariant>

#include <algorithm>
#include <cstdarg>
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
    return isc_start_multiple(status, transaction, count, databases.data());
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
