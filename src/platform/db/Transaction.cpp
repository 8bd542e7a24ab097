#include "platform/db/Transaction.h"

#include "platform/db/Posting.h"

#include <QtGlobal>

namespace db {

Transaction::Transaction(Database &database, Database::Access access) : m_database(database)
{
    if (m_database.InTransaction()) return;
    m_database.StartTransaction(access);
    m_owns = true;
}

Transaction::Transaction(Database &database, Pending pending, Database::Access access) : m_database(database)
{
    if (m_database.InTransaction()) {
        switch (pending) {
        case Pending::Join:
            return;
        case Pending::Discard:
            m_database.Rollback();
            break;
        case Pending::CommitFirst:
            m_database.Commit();
            break;
        }
    }
    m_database.StartTransaction(access);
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

void EditingTransaction::Begin()
{
    if (m_database.InTransaction()) return;
    detail::NextIsEditing(m_database);
    m_database.StartTransaction();
}

OwnTransaction::OwnTransaction(Database &database, Database::Access access) : m_database(database)
{
    if (m_database.InTransaction()) {
        // An embedded SQLite store has one transaction per connection: joined as before.
        if (!InEditingTransaction(m_database) || m_database.GetEngine() != Engine::Firebird) return;
        detail::NextIsBeside(m_database);
    }
    m_database.StartTransaction(access);
    m_owns = true;
    m_number = detail::CurrentTransaction(m_database);
}

bool OwnTransaction::Current() const
{
    return m_database.InTransaction() && detail::CurrentTransaction(m_database) == m_number;
}

OwnTransaction::~OwnTransaction()
{
    // A transaction the work inside ended itself is not this guard's to end again; least of all
    // the editors' one that goes on beside it.
    if (!m_owns || m_ended || !Current()) return;
    try {
        m_database.Rollback();
    } catch (const Error &error) {
        qWarning("Annullamento della transazione su %s non riuscito: %s", qPrintable(m_database.Name()),
                 qPrintable(error.Message()));
    }
}

void OwnTransaction::Commit()
{
    if (!m_owns || m_ended) return;
    if (!Current()) {
        // Ended inside already: nothing of it is left to commit.
        m_ended = true;
        if (m_database.InTransaction())
            throw Error(
                QStringLiteral("La transazione sulla connessione %1 è già stata chiusa: le modifiche non "
                               "sono state registrate.")
                    .arg(m_database.Name()));
        return;
    }
    m_database.Commit();
    m_ended = true;
}

void EditingTransaction::Confirm()
{
    m_database.Commit();
}

void EditingTransaction::Discard()
{
    m_database.Rollback();
}

} // namespace db
