/*
 * Applies one step to each dataset the caller lists, in list order, and then settles the shared
 * transaction.
 */
#include "masterdata/RecordEditorSession.h"

#include "platform/db/Dataset.h"

namespace masterdata {

namespace {

bool Editing(const db::Dataset &dataset)
{
    return dataset.State() == db::DataSetState::Edit || dataset.State() == db::DataSetState::Insert;
}

} // namespace

void EditingSession::Conferma(const QList<db::Dataset *> &datasets)
{
    // A Post that throws skips the remaining datasets and the commit, so the transaction is left
    // for the caller to roll back.
    for (db::Dataset *dataset : datasets)
        if (Editing(*dataset)) dataset->Post();
    m_transaction.Confirm();
}

void EditingSession::Annulla(const QList<db::Dataset *> &datasets)
{
    Esci(datasets);
    // Reading before the rollback would show rows about to be undone.
    Rileggi(datasets);
    Begin();
}

void EditingSession::Esci(const QList<db::Dataset *> &datasets)
{
    for (db::Dataset *dataset : datasets)
        dataset->Cancel();
    m_transaction.Discard();
}

void EditingSession::Rileggi(const QList<db::Dataset *> &datasets)
{
    for (db::Dataset *dataset : datasets)
        if (dataset->Active()) dataset->Refresh();
}

} // namespace masterdata
