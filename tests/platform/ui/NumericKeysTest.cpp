/*
 * Sends key presses straight to a line edit and a double spin box that have ui::InstallDecimalKey
 * on them, then checks the text or value they end up with. Neither widget is shown or focused,
 * since sendEvent delivers to the widget it is given.
 */
#include "platform/ui/NumericKeys.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

void Key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

TEST(NumericKeysTest, KeypadDecimalKeyTypesTheItalianComma)
{
    QLineEdit edit;
    ui::InstallDecimalKey(&edit);
    Key(&edit, Qt::Key_1, Qt::KeypadModifier, QStringLiteral("1"));
    Key(&edit, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    Key(&edit, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    Key(&edit, Qt::Key_Period, Qt::NoModifier, QStringLiteral(".")); // the main keyboard's dot stays
    EXPECT_EQ(edit.text(), QStringLiteral("1,5."));

    QDoubleSpinBox spin;
    spin.setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    spin.setDecimals(2);
    ui::InstallDecimalKey(&spin);
    spin.clear();
    Key(&spin, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    Key(&spin, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    Key(&spin, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    // Reads the typed text without waiting for Enter or a focus change; under the Italian locale
    // "2,7" gives 2.7.
    spin.interpretText();
    EXPECT_DOUBLE_EQ(spin.value(), 2.7);
}
