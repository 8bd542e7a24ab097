#pragma once

#include "platform/db/Transaction.h"

#include <QList>

namespace db {
class Dataset;
} // namespace db

namespace masterdata {

// The editing session every editor shares on a connection (the main one for master data): one
// transaction, begun when the first editor opens and again after every "Conferma" or "Annulla",
// holds what the open editors post until one of them confirms (commit) or cancels (rollback).
// An editor lists its datasets in the order they are posted and cancelled (details first).
class EditingSession {
public:
    explicit EditingSession(db::Database &connection) : m_transaction(connection) {}

    // Begins the shared transaction when none is open.
    void Begin() { m_transaction.Begin(); }
    // "Conferma": posts each of `datasets` that is being edited, then commits what every editor
    // posted. Throws on failure, leaving the transaction for the caller's "Annulla".
    void Conferma(const QList<db::Dataset *> &datasets = {});
    // "Annulla": cancels the edits of `datasets`, rolls back, reads them again and begins anew.
    void Annulla(const QList<db::Dataset *> &datasets);
    // "Esci": cancels the edits of `datasets` and rolls back; nothing is begun.
    void Esci(const QList<db::Dataset *> &datasets = {});
    // Discards what the editors posted (rolled back) without touching the datasets.
    void Scarta() { m_transaction.Discard(); }
    bool Attiva() const { return m_transaction.Active(); }

    // Reads the active ones of `datasets` again.
    static void Rileggi(const QList<db::Dataset *> &datasets);

private:
    db::EditingTransaction m_transaction;
};

} // namespace masterdata
