#include "platform/ui/NumberFields.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/Layout.h"
#include "support/ActiveWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Text as typed, the limits, the value read or the refusal expected (by what it says).
TEST(NumberFieldsTest, ATypedNumberIsReadAsTypedOrRefused)
{
    struct Case {
        const char *typed;
        NumberLimits limits;
        double value;
        const char *refusal;
    };
    const Case cases[] = {
        {"80,00", NumberLimits::Decimal(), 80, ""},
        {"1.234,5", NumberLimits::Decimal(), 1234.5, ""},
        {"-3", NumberLimits::Decimal(), -3, ""},
        {"80.00", NumberLimits::Decimal(), 0, "'80.00' non è un valore numerico valido per il campo 'Val.%'"},
        {"10.5", NumberLimits::Decimal(), 0, "'10.5' non è un valore numerico valido"},
        {"abc", NumberLimits::Decimal(), 0, "non è un valore numerico valido"},
        {"2,5", NumberLimits::Integer(), 0, "'2,5' non è un numero intero valido per il campo 'Val.%'"},
        {"abc", NumberLimits::Integer(), 0, "non è un numero intero valido"},
        {"2,0", NumberLimits::Integer(), 2, ""},
        {"32767", NumberLimits::SmallInt(), 32767, ""},
        {"99999", NumberLimits::SmallInt(), 0,
         "Il valore 99999 non è valido per il campo 'Val.%'. L'intervallo consentito va da -32768 a 32767"},
        {"2147483648", NumberLimits::Integer(), 0, "L'intervallo consentito va da -2147483648 a 2147483647"},
        {"999,99", NumberLimits::Numeric(5, 2), 999.99, ""},
        {"1000", NumberLimits::Numeric(5, 2), 0, "L'intervallo consentito va da -999,99 a 999,99"},
        {"1,234", NumberLimits::Numeric(5, 2), 0, "ammette al massimo 2 decimali"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedNumber read =
            ReadTypedNumber(QString::fromUtf8(c.typed), c.limits, QStringLiteral("Val.%"));
        EXPECT_TRUE(read.refusal.contains(QString::fromUtf8(c.refusal))) << read.refusal.toStdString();
        EXPECT_EQ(read.Refused(), *c.refusal != '\0');
        if (!read.Refused()) {
            EXPECT_DOUBLE_EQ(read.value, c.value);
        }
    }
    EXPECT_TRUE(ReadTypedNumber(QStringLiteral("  "), NumberLimits::Integer(), QString()).empty);
}

// A window with a number field, a whole-number field, a default button, a button without focus,
// a shortcut and a cancel button, as the forms build them.
class NumberWindow : public QDialog {
public:
    NumberWindow()
    {
        auto *layout = new QFormLayout(this);
        importo = new QLineEdit(this);
        operatore = new QLineEdit(this);
        layout->addRow(QStringLiteral("&Importo"), importo);
        layout->addRow(QStringLiteral("&Operatore"), operatore);
        ui::NumberField(importo, NumberLimits::Decimal());
        ui::NumberField(operatore, NumberLimits::SmallInt());
        conteggia = new QPushButton(QStringLiteral("&Conteggia"), this);
        conteggia->setDefault(true);
        strumento = new QToolButton(this);
        strumento->setFocusPolicy(Qt::NoFocus);
        annulla = new QPushButton(QStringLiteral("&Annulla"), this);
        ui::SetCancelButton(this, annulla);
        auto *f5 = new QAction(this);
        f5->setShortcut(Qt::Key_F5);
        addAction(f5);
        layout->addRow(conteggia);
        layout->addRow(strumento);
        layout->addRow(annulla);
        for (QAbstractButton *b :
             {static_cast<QAbstractButton *>(conteggia), static_cast<QAbstractButton *>(strumento)})
            connect(b, &QAbstractButton::clicked, this, [this] { ++pressed; });
        connect(f5, &QAction::triggered, this, [this] { ++pressed; });
        connect(annulla, &QPushButton::clicked, this, [this] { ++cancelled; });
    }

    QLineEdit *importo, *operatore;
    QPushButton *conteggia, *annulla;
    QToolButton *strumento;
    int pressed = 0, cancelled = 0;
};

// What a refusal left: the message naming the field, the focus in it, the text selected.
// A grid of one line, "Descrizione" and a whole-number "Qt." of 1, shown; Right from the first cell
// reaches "Qt." without putting it in edit, and `keys` are typed there one at a time, as a clerk
// types them (the events between them run).
void TypeIntoAQuantityCellNotInEdit(QTableWidget &grid, const QString &keys)
{
    grid.setHorizontalHeaderLabels({QStringLiteral("Descrizione"), QStringLiteral("Qt.")});
    grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Vite")));
    grid.setItem(0, 1, new QTableWidgetItem(QStringLiteral("1")));
    ui::NumberColumn(&grid, 1, NumberLimits::Integer());
    grid.show();
    ASSERT_TRUE(test::Activated(&grid));
    grid.setFocus();
    grid.setCurrentCell(0, 0);
    QTest::keyClick(&grid, Qt::Key_Right);
    for (const QChar key : keys) {
        QTest::keyClicks(QApplication::focusWidget(), QString(key));
        QApplication::processEvents();
    }
}

void ExpectRefused(const ui::DialogScript &script, QLineEdit *field, const QString &caption,
                   const QString &typed)
{
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_TRUE(script.Last().text.contains(QLatin1Char('\'') + caption + QLatin1Char('\'')))
        << script.Last().text.toStdString();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text(), typed);
    EXPECT_EQ(field->selectedText(), typed);
}

TEST(NumberFieldsTest, AFieldRefusesWhatItCannotHoldBeforeAnyButtonActs)
{
    NumberWindow window;
    window.show();
    ASSERT_TRUE(test::Activated(&window));
    window.importo->setFocus(Qt::TabFocusReason);
    // The keypad's decimal key gives the comma.
    QTest::keyClicks(window.importo, QStringLiteral("80"));
    QTest::keyClick(window.importo, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(window.importo, QStringLiteral("00"));
    EXPECT_EQ(window.importo->text(), QStringLiteral("80,00"));

    // A dot is refused, however the field is left or a button pressed from inside it.
    const auto steps = {
        std::function<void()>([&] { QTest::keyClick(window.importo, Qt::Key_Return); }),
        std::function<void()>([&] { QTest::keyClick(window.importo, Qt::Key_C, Qt::AltModifier); }),
        std::function<void()>([&] { QTest::keyClick(window.importo, Qt::Key_F5); }),
        std::function<void()>([&] { QTest::mouseClick(window.strumento, Qt::LeftButton); }),
        std::function<void()>([&] { QTest::keyClick(window.importo, Qt::Key_Tab); }),
    };
    for (const auto &step : steps) {
        window.importo->setFocus(Qt::TabFocusReason);
        window.importo->setText(QStringLiteral("80.00"));
        ui::DialogScript script;
        step();
        ExpectRefused(script, window.importo, QStringLiteral("Importo"), QStringLiteral("80.00"));
    }
    EXPECT_EQ(window.pressed, 0);
    EXPECT_FALSE(window.conteggia->isDown()); // its Alt+letter presses it a moment later
    // The cancel button leaves without the value.
    QTest::mouseClick(window.annulla, Qt::LeftButton);
    EXPECT_EQ(window.cancelled, 1);

    // A whole-number field refuses a fraction and what its column cannot hold.
    for (const QString &typed : {QStringLiteral("2,5"), QStringLiteral("abc"), QStringLiteral("99999")}) {
        window.operatore->setFocus(Qt::TabFocusReason);
        window.operatore->setText(typed);
        ui::DialogScript script;
        QTest::keyClick(window.operatore, Qt::Key_Return);
        ExpectRefused(script, window.operatore, QStringLiteral("Operatore"), typed);
    }
    EXPECT_EQ(window.pressed, 0);
    window.operatore->setText(QStringLiteral("12"));
    window.importo->setText(QStringLiteral("80,5"));
    QTest::keyClick(window.operatore, Qt::Key_Return);
    EXPECT_EQ(window.pressed, 1);
    EXPECT_EQ(ui::NumberOf(window.importo), std::optional<double>(80.5));
}

// A grid's number column: a fraction in a whole-number column is refused by the column's title,
// its editor stays open on the text, and the cell keeps its value.
TEST(NumberFieldsTest, AGridColumnRefusesAFractionByItsTitle)
{
    QTableWidget grid(1, 2);
    grid.setHorizontalHeaderLabels({QStringLiteral("Descrizione"), QStringLiteral("Qt.")});
    grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Vite")));
    grid.setItem(0, 1, new QTableWidgetItem(QStringLiteral("1")));
    ui::NumberColumn(&grid, 1, NumberLimits::Integer());
    grid.show();
    ASSERT_TRUE(test::Activated(&grid));
    grid.setCurrentCell(0, 1);
    grid.editItem(grid.item(0, 1));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2,5"));
    {
        ui::DialogScript script;
        QTest::keyClick(editor, Qt::Key_Tab);
        ExpectRefused(script, editor, QStringLiteral("Qt."), QStringLiteral("2,5"));
    }
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("1"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits a Return queued
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("3"));
}

// Keys typed on a cell not in edit, one at a time as a clerk types them (the events between them
// run): every key is kept, a refusal names the column and the cell keeps its value.
TEST(NumberFieldsTest, AGridCellTypedIntoWhileNotInEditKeepsEveryKey)
{
    struct Case {
        QString keys;
        const char *refusedIn; // the column named, or none when the value is stored
        QString stored;
    } cases[] = {
        {QStringLiteral("25"), nullptr, QStringLiteral("25")},
        {QStringLiteral("11"), nullptr, QStringLiteral("11")}, // the first key equals the old value
        {QStringLiteral("2,5"), "Qt.", QStringLiteral("1")},
        {QStringLiteral("abc"), "Qt.", QStringLiteral("1")},
        {QStringLiteral("99999999999"), "Qt.", QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        QTableWidget grid(1, 2);
        ASSERT_NO_FATAL_FAILURE(TypeIntoAQuantityCellNotInEdit(grid, c.keys));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.keys);
        ui::DialogScript script;
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        if (c.refusedIn != nullptr) {
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_TRUE(script.Last().text.contains(QString::fromUtf8(c.refusedIn)))
                << script.Last().text.toStdString();
        } else {
            EXPECT_TRUE(script.Shown().empty());
        }
        EXPECT_EQ(grid.item(0, 1)->text(), c.stored);
    }
}

// A refusal in a real message box, as the program shows it: the box takes the focus from the cell's
// editor, and the view would write the cell and close the editor behind the box, which ended the
// program once the box was closed. The editor stays with what was typed, and the cell keeps its value.
TEST(NumberFieldsTest, ARefusalInAMessageBoxKeepsTheCellsEditorBehindIt)
{
    QTableWidget grid(1, 2);
    ASSERT_NO_FATAL_FAILURE(TypeIntoAQuantityCellNotInEdit(grid, QStringLiteral("2,5")));
    const QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_FALSE(editor.isNull());
    QString shown;
    bool boxActive = false;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        boxActive = test::Activated(box);
        QApplication::processEvents(); // the editor loses the focus to the box
        if (auto *message = qobject_cast<QMessageBox *>(box)) shown = message->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(boxActive);
    EXPECT_TRUE(shown.contains(QStringLiteral("'Qt.'"))) << shown.toStdString();
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(editor->text(), QStringLiteral("2,5"));
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("1"));
}

} // namespace
