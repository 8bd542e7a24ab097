// Every field a user can reach in the windows of the commands either takes what is typed or looks
// read-only: no key is dropped without a sign.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ReadOnlyLook.h"
#include "shell/Subsystems.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <set>

namespace {

// Typing into every window changes what the session holds (settings, working tables): the sweep
// runs in a process of its own.
class TypingSweepTest : public test::StartupTest {};

// The fields of a window a user types into: line edits, multi-line fields, spin boxes and
// drop-downs, shown, enabled and reachable. A line edit inside a drop-down or a spin box stands
// for its box; a grid's cell editor is the grid's.
QList<QWidget *> TypedFields(QWidget &window)
{
    QList<QWidget *> fields;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus) continue;
        const bool text = qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget) ||
                          qobject_cast<QTextEdit *>(widget);
        if (!text && !qobject_cast<QAbstractSpinBox *>(widget) && !qobject_cast<QComboBox *>(widget))
            continue;
        QWidget *parent = widget->parentWidget();
        if (text && (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent))) continue;
        bool inGrid = false;
        for (QWidget *up = parent; up != nullptr && !inGrid; up = up->parentWidget())
            inGrid = qobject_cast<QAbstractItemView *>(up) != nullptr;
        if (!inGrid) fields << widget;
    }
    return fields;
}

// What the field shows of its value.
QString Shown(QWidget &field)
{
    if (auto *line = qobject_cast<QLineEdit *>(&field)) return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(&field)) return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(&field)) return rich->toPlainText();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(&field)) return spin->text();
    auto *box = qobject_cast<QComboBox *>(&field);
    return QString::number(box->currentIndex()) + QLatin1Char('|') + box->currentText();
}

// The name a report gives the field: its caption, else its code field's, else its class.
QString Named(QWidget &field)
{
    QString caption = ui::CaptionOf(field);
    if (caption.isEmpty() && qobject_cast<ui::DBCodeField *>(field.parentWidget()))
        caption = ui::CaptionOf(*field.parentWidget());
    return caption.isEmpty() ? QString::fromLatin1(field.metaObject()->className()) : caption;
}

enum class Answer { Typed, LooksReadOnly, Dropped };

// Types into the field as a user would (digits over its selected text; Down and Up in a closed
// drop-down) and tells what the field did. A message, a question or a window it opened answers
// the key too.
Answer TypeInto(QWidget &field)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    for (int k = 0; k < 3; ++k)
        driver.Then([](QDialog &form) { form.reject(); });
    const QString before = Shown(field);
    bool answered = false;
    try {
        field.setFocus(Qt::TabFocusReason);
        auto *box = qobject_cast<QComboBox *>(&field);
        if (box != nullptr && !box->isEditable()) {
            // A list with nothing else to choose has nothing to change.
            if (box->count() <= 1) return Answer::Typed;
            QTest::keyClick(box, Qt::Key_Down);
            if (Shown(field) == before) QTest::keyClick(box, Qt::Key_Up);
        } else {
            QWidget *target = box != nullptr ? static_cast<QWidget *>(box->lineEdit()) : &field;
            for (const char digit : {'1', '2'}) {
                if (auto *line = qobject_cast<QLineEdit *>(target)) line->selectAll();
                if (auto *spin = qobject_cast<QAbstractSpinBox *>(target)) spin->selectAll();
                QTest::keyClick(target, digit);
                if (Shown(field) != before) break;
            }
        }
        QApplication::processEvents();
    } catch (const std::exception &) {
        answered = true; // a question the script had no answer for: it was asked
    }
    answered = answered || !script.Shown().empty() || !driver.ShownForms().isEmpty();
    if (answered || Shown(field) != before) return Answer::Typed;
    return ui::LooksReadOnly(field) ? Answer::LooksReadOnly : Answer::Dropped;
}

// What typing started is given up, so that the window closes without a question.
void CancelEdits(QWidget &window)
{
    std::set<db::Dataset *> datasets;
    for (ui::DBEdit *edit : window.findChildren<ui::DBEdit *>())
        if (edit->GetField() != nullptr) datasets.insert(edit->GetField()->DataSet());
    for (ui::DBComboBox *box : window.findChildren<ui::DBComboBox *>())
        if (box->GetField() != nullptr) datasets.insert(box->GetField()->DataSet());
    for (ui::DBMemo *memo : window.findChildren<ui::DBMemo *>())
        if (memo->GetField() != nullptr) datasets.insert(memo->GetField()->DataSet());
    for (db::Dataset *dataset : datasets) {
        try {
            if (dataset->State() == db::DataSetState::Edit || dataset->State() == db::DataSetState::Insert)
                dataset->Cancel();
        } catch (const std::exception &) {
            // The window's own closing gives it up.
        }
    }
}

// Every enabled, shown text, number, date and combo field of every window the commands open, on
// each of its pages, typed into: it takes the keys, or it looks read-only (its record is not being
// edited and its window starts no edit on typing, or the program computes it).
void TakesTypingOrLooksReadOnly(test::StartupTest &t)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(t.Start(), shell::ExitOk);
    QStringList dropped, typed, readOnly, errors;
    bool scanning = false;
    const auto scan = [&](QWidget &window) {
        // A window that typing opened is answered by TypeInto's own driver.
        if (scanning) return;
        scanning = true;
        test::Activated(&window);
        const QPointer<QWidget> shown = &window;
        const QString form = QString::fromLatin1(window.metaObject()->className());
        const auto scanPage = [&] {
            if (shown.isNull()) return;
            QList<QPointer<QWidget>> fields;
            for (QWidget *field : TypedFields(window))
                fields << field;
            for (const QPointer<QWidget> &field : std::as_const(fields)) {
                // What was typed before may have closed the window or rebuilt its fields.
                if (shown.isNull() || field.isNull() || !field->isVisible()) continue;
                const QString name = form + QStringLiteral(": ") + Named(*field);
                switch (TypeInto(*field)) {
                case Answer::Typed:
                    typed << name;
                    break;
                case Answer::LooksReadOnly:
                    readOnly << name;
                    break;
                case Answer::Dropped:
                    dropped << name;
                    break;
                }
            }
        };
        scanPage();
        QList<QPointer<QTabWidget>> pageControls;
        if (!shown.isNull())
            for (QTabWidget *pages : window.findChildren<QTabWidget *>())
                pageControls << pages;
        for (const QPointer<QTabWidget> &pages : std::as_const(pageControls)) {
            if (pages.isNull() || !pages->isVisible()) continue;
            const int first = pages->currentIndex();
            for (int i = 0; !pages.isNull() && i < pages->count(); ++i) {
                if (i == first || !pages->isTabEnabled(i)) continue;
                pages->setCurrentIndex(i);
                scanPage();
            }
        }
        if (!shown.isNull()) CancelEdits(window);
        scanning = false;
    };
    EXPECT_GT(test::ForEveryCommandWindow(scan, errors), 90);
    dropped.removeDuplicates();
    dropped.sort();
    EXPECT_EQ(dropped.join(QLatin1Char('\n')).toStdString(), "");

    // Fields their windows let the user type into, from a browsing record: the financing's
    // parameters, a batch (the first one of an empty register), the agreements (whose data source
    // edits on typing, also on an empty table).
    for (const char *field :
         {"TFAccolli: Coeff. caricamento", "TFAccolli: Numero pagamenti", "TFAccolli: Data finanziamento",
          "TFAccolli: % provvigione", "TFLotti: Data Prod.", "TFLotti: Colli", "TFCondizioni: Descrizione"})
        EXPECT_TRUE(typed.contains(QString::fromUtf8(field))) << field;
    // A record editor that starts no edit on typing shows its fields read-only until "Modifica".
    EXPECT_TRUE(readOnly.contains(QStringLiteral("TFFornitori: Città")));
}

} // namespace

TEST_F(TypingSweepTest, EveryFieldOfEveryWindowTakesTypingOrLooksReadOnly)
{
    TakesTypingOrLooksReadOnly(*this);
}

// Its own suite, so that each company's sweep starts the program in a process of its own.
class TypingSweepInUseTest : public test::StartupTest {};

// The fields of records shown and of grids with rows, which an empty company never shows.
TEST_F(TypingSweepInUseTest, EveryFieldOfEveryWindowTakesTypingOrLooksReadOnlyOnTheCompanyInUse)
{
    PrepareCompanyInUse();
    TakesTypingOrLooksReadOnly(*this);
}
