#pragma once

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QString>
#include <QVariantList>

#include <memory>

class QWidget;

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test {

// A fresh company with the data module connected to it, the settings record and the shared lists
// open, as the main window leaves them after its start. `m_observer` is a connection of its own to
// the same database: it sees only what the editors committed.
class CodeTableTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A few rows in every code table (groups, sub-accounts, VAT codes, payment terms, units,
    // packaging, positions, deposits, departments, causali, eco-contributions) and the company
    // heading, committed; the shared lists read them again.
    void SampleTables();
    // Test data written and committed before the editors open.
    void Exec(const QString &sql, const QVariantList &params = {});
    // Sets a column of the settings record, committed.
    void Setting(const QString &column, const QVariant &value);
    // A value as another workstation would read it (committed data only).
    QVariant Committed(const QString &sql, const QVariantList &params = {});
    // A value on the main connection (inside its open transaction).
    QVariant Pending(const QString &sql, const QVariantList &params = {});

    // Shows a form as a window of its own and gives it the keyboard.
    static void ShowActive(QWidget *form);
    // Key presses as the user types them, to the widget that has the focus.
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void Type(const QString &text);
    // Saves a picture of the window under screenshots/ beside the test program.
    static void Screenshot(QWidget *form, const QString &name);

    Company m_observer;
    std::unique_ptr<TDati> m_dati;
};

} // namespace test
