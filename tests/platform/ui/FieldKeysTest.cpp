/*
 * Checks how input fields treat wheel and key events, using real widgets. The first test turns on
 * the behaviour with FieldsKeepTheirKeys, then sends the wheel to several kinds of box, first
 * without and then with the focus. The second asks DropsAtLength about a key press and delivers
 * the same event to the field, so that the prediction is compared with what QLineEdit does.
 */
#include "platform/ui/FieldKeys.h"
#include "platform/ui/ReadOnlyLook.h"

#include "support/ActiveWindow.h"
#include "support/Mouse.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

// Over a box the user has not gone into, the wheel scrolls the page that holds it and leaves the
// box's value and the focus alone; in the box that has the focus it changes the value.
TEST(FieldKeysTest, TheWheelScrollsPastBoxesNotGoneInto)
{
    ui::FieldsKeepTheirKeys();
    QScrollArea area;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *field = new QLineEdit;
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Tre")});
    // The middle entry leaves room for a step in either direction; at the last one, a wheel step
    // down could not change the index. The values of 5 serve the same purpose.
    combo->setCurrentIndex(1);
    auto *editable = new QComboBox;
    editable->setEditable(true);
    editable->addItems({QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Tre")});
    editable->setCurrentIndex(1);
    auto *spin = new QSpinBox;
    spin->setValue(5);
    auto *decimals = new QDoubleSpinBox;
    decimals->setValue(5);
    auto *date = new QDateEdit(QDate(2026, 6, 15));
    layout->addWidget(field);
    for (QWidget *box : std::initializer_list<QWidget *>{combo, editable, spin, decimals, date}) {
        layout->addWidget(box);
        // Space after the last box too, so that the page can still scroll down when the date is in
        // view; at the end of its range the scroll bar could not grow.
        layout->addSpacing(400);
    }
    area.setWidget(page);
    area.resize(300, 200);
    area.show();
    ASSERT_TRUE(test::Activated(&area));

    const struct {
        const char *name;
        QWidget *box;
        std::function<QVariant()> value;
    } cases[] = {
        {"combo", combo, [combo] { return QVariant(combo->currentIndex()); }},
        {"editable combo", editable, [editable] { return QVariant(editable->currentIndex()); }},
        {"spin", spin, [spin] { return QVariant(spin->value()); }},
        {"decimals", decimals, [decimals] { return QVariant(decimals->value()); }},
        {"date", date, [date] { return QVariant(date->date()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        area.ensureWidgetVisible(c.box);
        // Puts the focus on the plain field, so the box under the wheel is one the user has not
        // gone into.
        field->setFocus();
        const QVariant before = c.value();
        // Read after ensureWidgetVisible, which may itself move the page; the difference then
        // comes from the wheel alone.
        const int scrolled = area.verticalScrollBar()->value();
        test::Wheel(c.box, -1);
        EXPECT_EQ(c.value(), before);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_GT(area.verticalScrollBar()->value(), scrolled);

        // The wheel step above moved the page, so the box is brought back into view.
        area.ensureWidgetVisible(c.box);
        c.box->setFocus();
        test::Wheel(c.box, -1);
        EXPECT_NE(c.value(), before);
    }
}

// A field as long as it takes drops the next character typed: that key, and only that one, is
// answered with the beep read-only fields give.
TEST(FieldKeysTest, AFullFieldSignalsTheKeyItDrops)
{
    struct Case {
        const char *name;
        QString text;
        int maxLength;
        bool selected;
        Qt::Key key;
        QString keyText;
        bool drops;
    } cases[] = {
        {"full", QStringLiteral("ABCDEFGHIJ"), 10, false, Qt::Key_K, QStringLiteral("K"), true},
        {"room left", QStringLiteral("ABCDEFGHI"), 10, false, Qt::Key_J, QStringLiteral("J"), false},
        {"full, text selected", QStringLiteral("ABCDEFGHIJ"), 10, true, Qt::Key_K, QStringLiteral("K"),
         false},
        {"full, Backspace", QStringLiteral("ABCDEFGHIJ"), 10, false, Qt::Key_Backspace, QString(QChar(8)),
         false},
        {"full, arrow", QStringLiteral("ABCDEFGHIJ"), 10, false, Qt::Key_Left, QString(), false},
    };
    // The full field holds 10 of 10 characters and drops K. With 9 there is room for J, and with
    // everything selected K replaces the text. Backspace carries a character as its text, so
    // having text is not enough to count as dropped; the arrow carries none.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit field;
        field.setMaxLength(c.maxLength);
        field.setText(c.text);
        if (c.selected) field.selectAll();
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier, c.keyText);
        // Asked before the key is delivered, because the answer depends on the field's present
        // state: in "room left", J brings the field from 9 to 10 characters, and asking afterwards
        // would find it full.
        EXPECT_EQ(ui::DropsAtLength(field, key), c.drops);
        QApplication::sendEvent(&field, &key);
        if (c.drops) {
            EXPECT_EQ(field.text(), c.text);
        }
    }
}
