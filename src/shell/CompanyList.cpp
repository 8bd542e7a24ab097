#include "shell/CompanyList.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QStringList>

namespace shell {

namespace {

void LocateActive(db::Dataset &list)
{
    for (list.First(); !list.Eof(); list.Next()) {
        if (list.FieldByName(QStringLiteral("Attivo")).AsBoolean()) return;
    }
    list.First();
}

// Sets each flag column to (row's Alias == alias) on every row, posting the rows that change,
// all in one transaction; then returns to the active row.
void MarkRow(db::Dataset &list, int alias, const QStringList &flags)
{
    db::Transaction transaction(*list.GetDatabase());
    list.DisableControls();
    try {
        for (list.First(); !list.Eof(); list.Next()) {
            const bool chosen = list.FieldByName(QStringLiteral("Alias")).AsInteger() == alias;
            bool changes = false;
            for (const QString &flag : flags) {
                const db::Field &field = list.FieldByName(flag);
                changes = changes || field.IsNull() || field.AsBoolean() != chosen;
            }
            if (!changes) continue;
            list.Edit();
            for (const QString &flag : flags)
                list.FieldByName(flag).SetAsBoolean(chosen);
            list.Post();
        }
        transaction.Commit();
    } catch (...) {
        // The guard's rollback makes the list re-read the rows it posted.
        if (list.State() != db::DataSetState::Browse) list.Cancel();
        list.EnableControls();
        throw;
    }
    LocateActive(list);
    list.EnableControls();
}

} // namespace

void MakeDefaultCompany(db::Dataset &list, int alias)
{
    MarkRow(list, alias, {QStringLiteral("Predefinito")});
}

void ActivateCompany(db::Dataset &list, int alias, bool keepDefault)
{
    QStringList flags{QStringLiteral("Attivo")};
    if (!keepDefault) flags << QStringLiteral("Predefinito");
    MarkRow(list, alias, flags);
}

} // namespace shell
