/*
 * Prepares a data module for tests in steps: ConnectDataModule opens the company's databases, and
 * OpenSettingsAndLists and ConnectSupport add what some forms need on top. CloseTopLevelWindows
 * belongs at the other end, before the data module is destroyed.
 */
#include "support/DataModule.h"

#include "app/Dati.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace test {

void ConnectDataModule(TDati &dati)
{
    const db::AliasRegistry aliases = db::AliasRegistry::Load();
    dati.Database1->SetAlias(aliases.Find(QStringLiteral("System")));
    dati.Database2->SetAlias(aliases.Find(QStringLiteral("Varnetica")));
    dati.Database3->SetAlias(aliases.Find(QStringLiteral("Local")));
    dati.Database1->Open();
    dati.Database2->Open();
    // Only the local database is given its schema here; the other two are simply opened, so the
    // company must have been created before this call.
    db::EnsureDatabase(*dati.Database3, LocalSchemaScripts());
    dati.OpenPuntatori();
}

void OpenSettingsAndLists(TDati &dati)
{
    dati.OpenPuntatori();
    dati.OpenPreferiti();
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (db::Dataset *list :
         {static_cast<db::Dataset *>(dati.Clienti), static_cast<db::Dataset *>(dati.Fornitori),
          static_cast<db::Dataset *>(dati.Mastri), static_cast<db::Dataset *>(dati.Divise),
          static_cast<db::Dataset *>(dati.Depositi), static_cast<db::Dataset *>(dati.Agenti)})
        TDati::OpenShared(list);
}

void ConnectSupport(TDati &dati)
{
    const db::Alias alias = db::AliasRegistry::Load().Find(QStringLiteral("Supporto"));
    // The database file must be in place before the alias is set and opened on it.
    MakeEmbeddedDatabase(alias, SupportSchemaScripts());
    dati.Database4->SetAlias(alias);
    dati.Database4->Open();
}

void CloseTopLevelWindows()
{
    // Deleting one window may destroy another in this list; its QPointer then turns null, and
    // deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    // Top-level widgets that have a parent, such as dialogs, are skipped because their parent
    // deletes them.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->parentWidget() == nullptr) windows << window;
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
}

} // namespace test
