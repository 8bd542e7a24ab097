#include "CodeTableFixture.h"

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <iostream>

namespace test {

void CodeTableTest::SetUp()
{
    m_observer = MakeCompany(CompanySchemaScripts());
    m_dati = std::make_unique<TDati>();
    Dati = m_dati.get();
    // The editors and the print manager use the settings, the main connection and the workstation
    // profile: the catalogue database that a full connection would create is left out.
    const db::AliasRegistry aliases = db::AliasRegistry::Load();
    m_dati->Database1->SetAlias(aliases.Find(QStringLiteral("System")));
    m_dati->Database2->SetAlias(aliases.Find(QStringLiteral("Varnetica")));
    m_dati->Database3->SetAlias(aliases.Find(QStringLiteral("Local")));
    m_dati->Database1->Open();
    m_dati->Database2->Open();
    db::EnsureDatabase(*m_dati->Database3, LocalSchemaScripts());
    m_dati->OpenPuntatori();
    m_dati->OpenPreferiti();
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(m_dati->Mastri), static_cast<db::Dataset *>(m_dati->Sottoconti),
          static_cast<db::Dataset *>(m_dati->Misure), static_cast<db::Dataset *>(m_dati->Depositi),
          static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Imballi),
          static_cast<db::Dataset *>(m_dati->Posizioni), static_cast<db::Dataset *>(m_dati->Pagamenti),
          static_cast<db::Dataset *>(m_dati->CodMag), static_cast<db::Dataset *>(m_dati->Reparti),
          static_cast<db::Dataset *>(m_dati->Divise)})
        TDati::OpenShared(shared);
}

void CodeTableTest::TearDown()
{
    // Forms still open go before the data module they read (their pop-ups go with them).
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->parentWidget() == nullptr) windows << window;
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    m_dati.reset();
}

void CodeTableTest::Exec(const QString &sql, const QVariantList &params)
{
    m_dati->Database2->ExecSQL(sql, params);
}

void CodeTableTest::Setting(const QString &column, const QVariant &value)
{
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
    m_dati->Puntatori->Refresh();
}

QVariant CodeTableTest::Committed(const QString &sql, const QVariantList &params)
{
    return m_observer.varnetica->SelectValue(sql, params);
}

QVariant CodeTableTest::Pending(const QString &sql, const QVariantList &params)
{
    return m_dati->Database2->SelectValue(sql, params);
}

void CodeTableTest::ShowActive(QWidget *form)
{
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    QApplication::processEvents();
}

void CodeTableTest::Key(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void CodeTableTest::Type(const QString &text)
{
    // One key at a time to whatever has the focus then: a grid opens its cell editor on the first.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

void CodeTableTest::Screenshot(QWidget *form, const QString &name)
{
    QApplication::processEvents();
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
    std::cout << "screenshot: " << path.toStdString() << std::endl;
}

} // namespace test
