// Every text field of the windows the commands open takes a text longer than the column it is
// compared with, searched by Return and left by Tab: the program goes on, and the window finds
// nothing or refuses the text naming its field, never with the server's refusal of a value too long.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <iostream>

namespace {

// Typing into every window changes what the session holds: the sweep runs in a process of its own.
class SearchTextSweepTest : public test::StartupTest {};
class SearchTextSweepInUseTest : public test::StartupTest {};

// One character past the column widths the schema uses for codes, names and descriptions, one
// short of them (a pattern adds its wildcards), and a pasted paragraph.
const int kLengths[] = {3, 9, 11, 14, 16, 19, 21, 29, 31, 39, 41, 49, 51, 79, 81, 200};

// The texts of the messages that tell the server's refusal instead of naming the field.
bool ServerRefusal(const QString &text)
{
    for (const char *sign : {"Un testo è troppo lungo per il suo campo", "string right truncation",
                             "Dynamic SQL Error", "arithmetic exception", "SQLSTATE", "conversion error"})
        if (text.contains(QString::fromUtf8(sign), Qt::CaseInsensitive)) return true;
    return false;
}

// The article picker's own refusal of a text past its column: its one field searches several
// columns, none of which it names, so it tells the longest text the field takes and stays for the
// next try. A code look-up has no such refusal: a code longer than its column cannot exist, so it
// is not found, as any other code that does not exist.
bool PickerLengthRefusal(const QLineEdit &edit, const QString &text)
{
    static const QRegularExpression longest(
        QStringLiteral("^Un testo è troppo lungo per il suo campo: al massimo \\d+ caratteri\\.$"));
    return edit.window()->inherits("TRArticoli") && longest.match(text).hasMatch();
}

// A text field of its own a user can type into: not a number, a date or a grid's cell editor.
bool TextField(const QLineEdit &edit)
{
    if (!edit.isVisible() || !edit.isEnabled() || edit.isReadOnly() || !edit.inputMask().isEmpty() ||
        ui::NumberFieldLimits(edit))
        return false;
    for (const QWidget *w = edit.parentWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
            qobject_cast<const QAbstractItemView *>(w))
            return false;
    return true;
}

QString Named(const QLineEdit &edit)
{
    QString caption = ui::CaptionOf(edit);
    if (caption.isEmpty() && edit.parentWidget() != nullptr) caption = ui::CaptionOf(*edit.parentWidget());
    if (caption.isEmpty()) caption = edit.accessibleName();
    return caption.isEmpty() ? QStringLiteral("(%1)").arg(edit.objectName()) : caption;
}

struct Sweep {
    QStringList faults, asked, tried, swept;

    // Presses the key; a question the sweep has no answer for stops the step, as Cancel would.
    void Press(QPointer<QLineEdit> edit, Qt::Key key, const QString &where)
    {
        if (edit.isNull() || !edit->isVisible()) return;
        ui::DialogScript script;
        ui::ModalDriver driver;
        for (int k = 0; k < 4; ++k)
            driver.Then([](QDialog &form) { form.reject(); });
        try {
            QTest::keyClick(edit, key);
            QApplication::processEvents();
        } catch (const ui::ScriptError &error) {
            asked << where + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
        for (const ui::ShownDialog &shown : script.Shown())
            if (ServerRefusal(shown.text) && (edit.isNull() || !PickerLengthRefusal(*edit, shown.text)))
                faults << where + QStringLiteral(": ") + shown.text;
    }

    // The search dialogs a window opens by its "Trova"/"Cerca" buttons, each kind swept once.
    void OpenSearches(QWidget &window)
    {
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            const QString text = button->text().remove(QLatin1Char('&')).trimmed();
            if (!button->isVisible() || !button->isEnabled() ||
                !(text.startsWith(QStringLiteral("Trova")) || text.startsWith(QStringLiteral("Cerca"))))
                continue;
            const QPointer<QAbstractButton> alive = button;
            ui::DialogScript script;
            ui::ModalDriver driver;
            for (int k = 0; k < 3; ++k)
                driver.Then([this](QDialog &dialog) {
                    const QString kind = QString::fromLatin1(dialog.metaObject()->className());
                    if (!swept.contains(kind)) {
                        swept << kind;
                        ScanEveryChoice(dialog);
                    }
                    dialog.reject();
                });
            try {
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
            } catch (const ui::ScriptError &error) {
                asked << window.windowTitle() + QStringLiteral(" / ") + text + QStringLiteral(": ") +
                             QString::fromUtf8(error.what());
            }
            if (alive.isNull()) return;
        }
    }

    // A search dialog compares its text with the column its choices name ("Campo di ricerca",
    // the kind of search): the texts are typed under each choice of each drop-down.
    void ScanEveryChoice(QDialog &dialog)
    {
        const QPointer<QDialog> alive = &dialog;
        Scan(dialog);
        for (QComboBox *box : dialog.findChildren<QComboBox *>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isEditable()) continue;
            const QPointer<QComboBox> choice = box;
            for (int i = 0; i < box->count(); ++i) {
                if (alive.isNull() || choice.isNull() || !dialog.isVisible()) return;
                choice->setCurrentIndex(i);
                Q_EMIT choice->activated(i);
                QApplication::processEvents();
                Scan(dialog, QStringLiteral(" [%1]").arg(choice->itemText(i)));
            }
        }
    }

    void Scan(QWidget &window, const QString &choice = QString())
    {
        const QPointer<QWidget> alive = &window;
        // The modal driver that showed a dialog closes it after the scan: a search that closes it
        // meanwhile must leave it to be closed again.
        if (qobject_cast<QDialog *>(&window) != nullptr) window.setAttribute(Qt::WA_DeleteOnClose, false);
        QList<QPointer<QLineEdit>> fields;
        for (QLineEdit *edit : window.findChildren<QLineEdit *>())
            if (TextField(*edit)) fields << edit;
        if (choice.isEmpty()) OpenSearches(window);
        for (const QPointer<QLineEdit> &edit : fields) {
            for (const int length : kLengths) {
                if (alive.isNull() || edit.isNull() || !TextField(*edit)) break;
                if (!test::Activated(&window)) break;
                edit->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                if (!edit->hasFocus()) break;
                const QString where = QStringLiteral("%1 / %2%3 (%4)")
                                          .arg(window.windowTitle(), Named(*edit), choice)
                                          .arg(length);
                tried << where;
                edit->selectAll();
                QTest::keyClicks(edit, QString(length, QLatin1Char('Z')));
                Press(edit, Qt::Key_Return, where);
                Press(edit, Qt::Key_Tab, where);
            }
        }
    }
};

void SweepsEveryTextField(test::StartupTest &fixture)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(fixture.Start(), shell::ExitOk);
    Sweep sweep;
    QStringList errors;
    const int opened = test::ForEveryCommandWindow([&](QWidget &window) { sweep.Scan(window); }, errors);
    EXPECT_GT(opened, 90);
    EXPECT_EQ(errors, QStringList());
    EXPECT_GT(sweep.tried.size(), 100);
    if (qEnvironmentVariableIsSet("V2K_SWEEP_LIST"))
        std::cout << sweep.tried.join(QLatin1Char('\n')).toStdString() << "\nasked:\n"
                  << sweep.asked.join(QLatin1Char('\n')).toStdString() << std::endl;
    sweep.faults.removeDuplicates();
    EXPECT_EQ(sweep.faults.join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(SearchTextSweepTest, EveryTextFieldTakesATextLongerThanItsColumn)
{
    SweepsEveryTextField(*this);
}

// With rows in every list. A suite of its own: each suite's process starts the program once.
TEST_F(SearchTextSweepInUseTest, EveryTextFieldTakesATextLongerThanItsColumn)
{
    PrepareCompanyInUse();
    // Typing into the tariffs' code field renames tariff GIO, which staff and attendance rows
    // still name: a code in use is not yet kept from being renamed.
    m_regoleNote = {QStringLiteral("PERSONALE.COD_TAR -> TARIFFE"),
                    QStringLiteral("PRESENZE.COD_TAR -> TARIFFE")};
    SweepsEveryTextField(*this);
}

} // namespace
