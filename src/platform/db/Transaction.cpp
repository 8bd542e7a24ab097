#include "platform/db/Transaction.h"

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
    if (!m_database.InTransaction()) m_database.StartTransaction();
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
