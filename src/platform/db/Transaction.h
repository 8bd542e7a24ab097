#pragma once

#include "platform/db/Database.h"

namespace db {

// A unit of work on a connection: joins the transaction already open there, or starts and owns
// one. Only an owning guard ends its transaction: Commit() commits it, and a guard destroyed
// without Commit() (an exception, an early return) rolls it back. A joined guard leaves the
// outer transaction to its owner whatever happens.
//
// On the main connection the open transaction is usually the editors' shared one (see
// EditingTransaction). A unit of work that must not mix with what the editors posted says what
// becomes of it first, and then owns a transaction of its own:
// - Pending::Discard: "discard what other editors posted" (rolled back);
// - Pending::CommitFirst: "commit it first", so that the work runs on committed rows.
class Transaction {
public:
    enum class Pending { Join, Discard, CommitFirst };

    explicit Transaction(Database &database, Database::Access access = Database::Access::ReadWrite);
    Transaction(Database &database, Pending pending, Database::Access access = Database::Access::ReadWrite);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void Commit();
    bool Owns() const { return m_owns; }

private:
    Database &m_database;
    bool m_owns = false;
    bool m_ended = false;
};

// The transaction that the open editing forms of a connection share, as opposed to the scoped
// units of work above: it lives from one "Conferma" or "Annulla" to the next, across the user's
// edits, and any editor may end it. Editors reach it through their editing session.
class EditingTransaction {
public:
    explicit EditingTransaction(Database &database) : m_database(database) {}

    // Starts the shared transaction unless one is open.
    void Begin();
    // "Conferma": commits whatever the editors posted (nothing happens without a transaction).
    void Confirm();
    // "Annulla", "Esci": rolls back whatever the editors posted.
    void Discard();
    bool Active() const { return m_database.InTransaction(); }

private:
    Database &m_database;
};

} // namespace db
