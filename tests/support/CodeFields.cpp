/*
 * Drives a code field through real key events, so that the field's own handlers for clearing,
 * opening the list and taking a row all run.
 */
#include "support/CodeFields.h"

#include "platform/ui/DBCodeField.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace test {

void PickFromList(ui::DBCodeField &field, const QString &name)
{
    QLineEdit *code = field.CodeEdit();
    code->setFocus();
    code->selectAll();
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClick(code, Qt::Key_Down, Qt::AltModifier);
    QListWidget *list = field.List();
    // The list is asked for only after Alt+Down, and its window must be exposed before keys are
    // sent to it.
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchStartsWith);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    // The row bound ends the loop on the last row, where another Down could not bring the match
    // any nearer.
    while (list->currentItem() != found.first() && list->currentRow() < list->count() - 1)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace test
