#pragma once

#include "platform/db/Database.h"

#include <QString>

namespace db {

// On the main connection the open transaction is usually the editors' shared one (see
// EditingTransaction): it lives from one "Conferma" or "Annulla" to the next, across the user's
// edits, and any editor may end it. A posting (a registration, a payment, a batch, a job that
// writes) must commit its own work whatever the editors hold, and must not drop theirs: on
// Firebird it runs in a transaction of its own beside the editors' one, on the same attachment.
// Until it ends, every statement of the connection runs in it; the editors' transaction then goes
// on as it was, its work neither committed nor dropped. A row an editor posted and the posting
// must write is refused at once, naming the open editing windows.

// Whether the connection's open transaction is the editors' (and no posting's is open beside it).
bool InEditingTransaction(const Database &database);
// Whether a posting's transaction is open beside the editors'.
bool BesideEditing(const Database &database);
// An editing window open on the connection (by its title): named to a posting that meets the rows
// it posted and has not confirmed.
void SetEditingWindow(Database &database, const QString &title, bool open);
// Whether `error` is that refusal: the clerk confirms or cancels in the window named, no wait helps.
bool HeldByEditors(const Error &error);

// A posting's own work: beside the editors' open transaction it owns one of its own, where no
// transaction is open it owns an ordinary one, and inside another unit of work's transaction it
// joins that one, whose owner ends it. Commit() commits what it owns; a guard destroyed without it
// rolls its own work back, never the editors'.
class OwnTransaction {
public:
    explicit OwnTransaction(Database &database, Database::Access access = Database::Access::ReadWrite);
    ~OwnTransaction();
    OwnTransaction(const OwnTransaction &) = delete;
    OwnTransaction &operator=(const OwnTransaction &) = delete;

    void Commit();
    bool Owns() const { return m_owns; }

private:
    bool Current() const;

    Database &m_database;
    bool m_owns = false;
    bool m_ended = false;
    quint64 m_number = 0;
};

namespace detail {
// The number of the connection's current transaction (a new one at each start, one beside the
// editors' too); 0 with none.
quint64 CurrentTransaction(const Database &database);
// The next StartTransaction of the connection begins the editors' transaction.
void NextIsEditing(Database &database);
// The next StartTransaction of the connection starts a posting's transaction beside the editors'.
void NextIsBeside(Database &database);
} // namespace detail

} // namespace db
