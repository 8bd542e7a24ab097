#include "platform/ui/Modal.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Minimised.h"
#include "support/ActiveWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace ui;

namespace {

class NameForm : public QDialog {
    Q_OBJECT
public:
    NameForm()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(ok);
        layout->addWidget(exit);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(exit, &QPushButton::clicked, this, [this] {
            ++exitClicks;
            done(mrAbort);
        });
    }
    QLineEdit *edit = new QLineEdit;
    QPushButton *ok = new QPushButton(QStringLiteral("&Conferma"));
    QPushButton *exit = new QPushButton(QStringLiteral("&Esci"));
    int shows = 0;
    int exitClicks = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        ++shows;
        QDialog::showEvent(event);
    }
};

class OtherForm : public QDialog {
    Q_OBJECT
};

// A search window as the program's are: its first field takes the focus whenever it is shown, a
// drop-down, a result grid.
class SearchForm : public QWidget {
public:
    explicit SearchForm(QWidget *owner) : QWidget(owner, Qt::Window)
    {
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{numero, reparto, grid})
            layout->addWidget(w);
        reparto->addItems({QStringLiteral("Generico"), QStringLiteral("Casalinghi")});
        reparto->setCurrentIndex(-1);
        grid->setCurrentCell(0, 0);
    }
    QLineEdit *numero = new QLineEdit;
    QComboBox *reparto = new QComboBox;
    QTableWidget *grid = new QTableWidget(2, 2);

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        numero->setFocus();
    }
};

Qt::CursorShape CurrentOverride()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor == nullptr ? Qt::ArrowCursor : cursor->shape();
}

} // namespace

TEST(ModalDriverTest, DrivesTheFormAndReturnsItsResult)
{
    ModalDriver driver;
    driver.Expect<NameForm>([](NameForm &form) {
        EXPECT_EQ(form.shows, 1);
        EXPECT_TRUE(form.isVisible());
        form.edit->setText(QStringLiteral("Bianchi"));
        form.ok->click();
    });
    driver.Then([](QDialog &form) { form.done(mrYes); });
    driver.Then([](QDialog &) {}); // left open: rejected

    NameForm form;
    EXPECT_EQ(ShowModal(&form), mrOk);
    EXPECT_EQ(form.edit->text(), QStringLiteral("Bianchi"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ShowModal(&form), mrYes);
    EXPECT_EQ(ShowModal(&form), mrCancel);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.shows, 3);
    EXPECT_EQ(driver.ShownForms(), QStringList(3, QStringLiteral("NameForm")));
    EXPECT_EQ(driver.Pending(), 0);
}

TEST(ModalDriverTest, FailsLoudlyForAnUnexpectedForm)
{
    ModalDriver driver;
    NameForm form;
    EXPECT_THROW(ShowModal(&form), ScriptError);
    driver.Expect<OtherForm>([](OtherForm &) {});
    EXPECT_THROW(ShowModal(&form), ScriptError);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(driver.Errors().size(), 2);
}

// A modal form is never left minimised by the window manager's box: the program waits on it, and
// nothing on the screen would be left to bring it back. A print that steps the form aside, or the
// window it stands over (which the window manager minimises with its dialogs), keeps it minimised
// until the print ends.
TEST(ModalTest, AModalFormComesBackFromMinimisedUnlessAPrintStepsItAside)
{
    QWidget main;
    main.show();
    ModalDriver driver;
    driver.Expect<NameForm>([&main](NameForm &form) {
        form.showMinimized();
        QApplication::processEvents();
        EXPECT_FALSE(form.isMinimized());
        EXPECT_TRUE(form.isVisible());
        {
            const Minimised print(&form);
            QApplication::processEvents();
            EXPECT_TRUE(form.isMinimized());
        }
        EXPECT_FALSE(form.isMinimized());
        {
            const Minimised print(&main);
            form.showMinimized();
            QApplication::processEvents();
            EXPECT_TRUE(form.isMinimized());
        }
        form.ok->click();
    });
    NameForm form;
    form.setParent(&main, form.windowFlags());
    EXPECT_EQ(ShowModal(&form), mrOk);
    form.showMinimized(); // no longer modal: the user's to bring back
    QApplication::processEvents();
    EXPECT_TRUE(form.isMinimized());
}

// The window the user was in has the keyboard again once a modal form closes, even when meanwhile
// another window of the program was activated (as a window manager does when the form goes).
TEST(ModalTest, TheKeyboardGoesBackToTheWindowTheUserWasIn)
{
    QWidget main, owner;
    main.show();
    owner.show();
    ASSERT_TRUE(test::Activated(&owner));
    QDialog picker(&main);
    QTimer::singleShot(0, &picker, [&] {
        picker.accept();
        main.activateWindow();
    });
    ShowModal(&picker);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &owner);
}

// Chains of modal windows: each closes as the user answers it while the window manager hands the
// keyboard to the main window; the window the user was in has it at the end.
TEST(ModalTest, TheKeyboardComesBackAfterAChainOfModalWindows)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("foto.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    struct Case {
        const char *name;
        // Runs the chain from the form the user is in; `answer` closes the modal window in front.
        std::function<void(QWidget &form, const std::function<void()> &answer)> chain;
        bool formActiveFirst; // the form has the keyboard when the chain starts
    };
    const Case cases[] = {
        {"a file chosen and then an error about it",
         [&](QWidget &, const std::function<void()> &answer) {
             QString path = file;
             QTimer::singleShot(0, answer);
             ASSERT_TRUE(OpenFileName(QStringLiteral("Apri"), QStringLiteral("Tutti (*)"), path));
             QTimer::singleShot(0, answer);
             MessageDlg(QStringLiteral("Errore"), DialogType::Error, mbOk);
         },
         true},
        {"a file typed into the dialog, its completion list open as Return takes it, then an error",
         [&](QWidget &, const std::function<void()> &answer) {
             QString path = folder.path();
             QTimer::singleShot(0, [&file, answer] {
                 auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                 auto *name = dialog != nullptr
                                  ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                                  : nullptr;
                 auto *list =
                     dialog != nullptr ? dialog->findChild<QListView *>(QStringLiteral("listView")) : nullptr;
                 if (name == nullptr || list == nullptr) return;
                 // The completion list is a window of its own that the dialog shows under the name,
                 // once the folder has been read.
                 // The waits only let the dialog catch up; the steps after them check what it did.
                 (void)QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) > 0; });
                 test::Activated(dialog);
                 name->setFocus();
                 QTest::keyClicks(name, QFileInfo(file).fileName().left(4));
                 (void)QTest::qWaitFor([name] {
                     return name->completer() != nullptr && name->completer()->popup()->isVisible();
                 });
                 name->setText(file);
                 QTest::keyClick(name, Qt::Key_Return);
                 answer();
             });
             ASSERT_TRUE(OpenFileName(QStringLiteral("Apri"), QStringLiteral("Tutti (*)"), path));
             QTimer::singleShot(0, answer);
             MessageDlg(QStringLiteral("Errore"), DialogType::Error, mbOk);
         },
         true},
        {"a selection the form asks for as soon as it is shown",
         [](QWidget &form, const std::function<void()> &answer) {
             QDialog selection(&form);
             QTimer::singleShot(0, answer);
             ShowModal(&selection);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        main.show();
        ASSERT_TRUE(test::Activated(&main));
        QWidget form(&main, Qt::Window);
        form.show();
        if (c.formActiveFirst) {
            ASSERT_TRUE(test::Activated(&form));
        }
        const std::function<void()> answer = [&main] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (dialog == nullptr) return;
            if (qobject_cast<QFileDialog *>(dialog) == nullptr) QTest::keyClick(dialog, Qt::Key_Return);
            if (dialog->isVisible()) dialog->accept(); // the file dialog takes its file
            main.activateWindow();
        };
        c.chain(form, answer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &form);
    }
}

// The keyboard in the window and the control the user was in, whatever a form or the window
// manager does meanwhile: a drop-down a form opens as a box closes opens once the form has the
// keyboard back (as inactive it is drawn without its row and keeps the keyboard from coming
// back); a window minimised while something printed is restored with the focus where it was, not
// in the first field it takes when it opens; a window left open gives the keyboard back as it
// closes to the window it was opened from, not to the main window.
TEST(ModalTest, TheKeyboardStaysInTheWindowAndControlTheUserWasIn)
{
    struct Case {
        const char *name;
        // Runs from the search window the user is in; `answer` closes the modal window in front
        // while the window manager gives the keyboard to the main window.
        std::function<void(SearchForm &form, const std::function<void()> &answer)> run;
        const char *focus; // "reparto" (its list open), "grid"
    };
    const Case cases[] = {
        {"a drop-down the form opens after a box",
         [](SearchForm &form, const std::function<void()> &answer) {
             QTimer::singleShot(0, answer);
             MessageDlg(QStringLiteral("Il reparto non è stato indicato."), DialogType::Warning, mbOk);
             form.reparto->setFocus();
             OnceActive(form.reparto, [&form] { form.reparto->showPopup(); });
         },
         "reparto"},
        {"a print with the window minimised meanwhile",
         [](SearchForm &form, const std::function<void()> &answer) {
             const Minimised minimised(&form);
             QDialog manager(&form);
             QTimer::singleShot(0, answer);
             ShowModal(&manager);
         },
         "grid"},
        {"a window left open closed with Esc",
         [](SearchForm &form, const std::function<void()> &) {
             auto *riepilogo = new QDialog(&form);
             riepilogo->setAttribute(Qt::WA_DeleteOnClose);
             auto *layout = new QVBoxLayout(riepilogo);
             layout->addWidget(new QLineEdit);
             riepilogo->show();
             ASSERT_TRUE(test::Activated(riepilogo));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         "grid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        main.show();
        ASSERT_TRUE(test::Activated(&main));
        SearchForm form(&main);
        form.show();
        ASSERT_TRUE(test::Activated(&form));
        form.grid->setFocus();
        bool popupInInactiveWindow = false;
        struct PopupWatch : QObject {
            std::function<void()> shown;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Show) shown();
                return false;
            }
        } watch;
        watch.shown = [&] { popupInInactiveWindow |= QApplication::activeWindow() != &form; };
        form.reparto->view()->window()->installEventFilter(&watch);
        const std::function<void()> answer = [&main] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                QTest::keyClick(dialog, Qt::Key_Return);
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) dialog->accept();
            main.activateWindow();
        };
        c.run(form, answer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &form);
        if (std::string(c.focus) == "reparto") {
            EXPECT_TRUE(QTest::qWaitFor([&] { return form.reparto->view()->isVisible(); }));
            EXPECT_FALSE(popupInInactiveWindow);
            form.reparto->hidePopup();
            EXPECT_TRUE(form.reparto->hasFocus());
        } else {
            EXPECT_TRUE(form.grid->hasFocus())
                << (QApplication::focusWidget() != nullptr
                        ? QApplication::focusWidget()->metaObject()->className()
                        : "nothing");
        }
    }
}

// Return in a window: a plain window presses its default button as a dialog does, a window with
// no default button presses none, a focused button, a grid and a field that uses the key keep it.
TEST(ButtonKeysTest, ReturnPressesTheWindowsDefaultButtonAndNoOther)
{
    struct Case {
        const char *name;
        bool dialog;      // a QDialog, else a plain window
        bool withDefault; // "&Trova" is the default button
        bool defaultEnabled;
        const char *focused; // "field", "check", "text", "grid", "other" (the button "...")
        int trova, other;    // clicks expected
        bool textTookIt;
    };
    const Case cases[] = {
        {"plain window, field", false, true, true, "field", 1, 0, false},
        {"plain window, check box", false, true, true, "check", 1, 0, false},
        {"plain window, default disabled", false, true, false, "field", 0, 0, false},
        {"plain window without a default, field", false, false, true, "field", 0, 0, false},
        {"plain window, grid", false, true, true, "grid", 0, 0, false},
        {"plain window, focused button", false, true, true, "other", 0, 1, false},
        {"plain window, multi-line text", false, true, true, "text", 0, 0, true},
        {"dialog with a default, field", true, true, true, "field", 1, 0, false},
        {"dialog without a default, field", true, false, true, "field", 0, 0, false},
        {"dialog without a default, check box", true, false, true, "check", 0, 0, false},
        {"dialog without a default, focused button", true, false, true, "other", 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.dialog ? new QDialog : new QWidget);
        auto *layout = new QVBoxLayout(window.get());
        auto *other = new QPushButton(QStringLiteral("..."));
        auto *field = new QLineEdit;
        auto *check = new QCheckBox(QStringLiteral("Nuova Anagrafica"));
        auto *text = new QPlainTextEdit;
        auto *grid = new QTableWidget(2, 2);
        grid->setCurrentCell(0, 0);
        auto *trova = new QPushButton(QStringLiteral("&Trova"));
        for (QWidget *w : std::initializer_list<QWidget *>{other, field, check, text, grid, trova})
            layout->addWidget(w);
        if (c.withDefault) trova->setDefault(true);
        trova->setEnabled(c.defaultEnabled);
        int trovaClicks = 0, otherClicks = 0;
        QObject::connect(trova, &QPushButton::clicked, [&] { ++trovaClicks; });
        QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
        window->show();
        ASSERT_TRUE(test::Activated(window.get()));
        const std::map<std::string, QWidget *> focus{
            {"field", field}, {"check", check}, {"text", text}, {"grid", grid}, {"other", other}};
        QWidget *target = focus.at(c.focused);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(trovaClicks, c.trova);
        EXPECT_EQ(otherClicks, c.other);
        EXPECT_EQ(text->toPlainText() == QStringLiteral("\n"), c.textTookIt);
    }
}

// A grid's pop-up menu by keys: Shift+F10 opens it as the Menu key does (a keyboard context-menu
// event, what Qt sends for the Menu key), and a menu opened by keys starts on its first item, so
// Return runs it and Down walks on; one opened by the mouse starts on no item. Both ways a form
// opens its menu: popup() from its own handler, and the actions of the grid (exec()).
TEST(MenuKeysTest, AGridsPopupMenuOpenedByKeysTakesReturnAndTheArrows)
{
    struct Case {
        const char *name;
        bool actionsMenu;    // the grid's actions (Qt's exec) instead of the form's popup()
        const char *opening; // "shift+f10", "menu key", "mouse"
        bool down;           // Down before Return
        QString ran;         // the item run by Return
    };
    const Case cases[] = {
        {"popup, Shift+F10, Return", false, "shift+f10", false, "Riepilogo Documenti"},
        {"popup, Shift+F10, Down, Return", false, "shift+f10", true, "Riepilogo Movimenti"},
        {"popup, Menu key, Return", false, "menu key", false, "Riepilogo Documenti"},
        {"popup, mouse, Return", false, "mouse", false, QString()},
        {"actions, Shift+F10, Return", true, "shift+f10", false, "Riepilogo Documenti"},
        {"actions, Shift+F10, Down, Return", true, "shift+f10", true, "Riepilogo Movimenti"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new QTableWidget(3, 2);
        layout->addWidget(grid);
        grid->setCurrentCell(1, 1);
        QMenu menu;
        QString ran;
        for (const QString &text :
             {QStringLiteral("Riepilogo Documenti"), QStringLiteral("Riepilogo Movimenti")}) {
            QAction *action = menu.addAction(text);
            QObject::connect(action, &QAction::triggered, [&ran, text] { ran = text; });
            grid->addAction(action);
        }
        int opened = 0;
        if (c.actionsMenu) {
            grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        } else {
            grid->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(grid, &QWidget::customContextMenuRequested,
                             [&](const QPoint &at) { menu.popup(grid->viewport()->mapToGlobal(at)); });
        }
        window.show();
        ASSERT_TRUE(test::Activated(&window));
        grid->setFocus();
        // The keys go to whatever menu is open then; exec() holds the test until the menu closes.
        auto keys = [&] {
            QWidget *open = QApplication::activePopupWidget();
            if (open == nullptr) return;
            ++opened;
            if (c.down) QTest::keyClick(open, Qt::Key_Down);
            QTest::keyClick(open, Qt::Key_Return);
            if (QApplication::activePopupWidget() == open) QTest::keyClick(open, Qt::Key_Escape);
        };
        if (c.actionsMenu) QTimer::singleShot(0, keys);
        const QPoint cell = grid->visualRect(grid->currentIndex()).center();
        if (QLatin1String(c.opening) == QLatin1String("shift+f10")) {
            QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            QContextMenuEvent event(QLatin1String(c.opening) == QLatin1String("mouse")
                                        ? QContextMenuEvent::Mouse
                                        : QContextMenuEvent::Keyboard,
                                    cell, grid->viewport()->mapToGlobal(cell));
            QApplication::sendEvent(grid->viewport(), &event);
        }
        if (!c.actionsMenu) keys();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// A masked date entered by Tab, Shift+Tab or its Alt+letter is selected whole, so the digits typed
// replace it, and so is the date a window opens on; a click places the cursor where it lands.
TEST(MaskKeysTest, AMaskedDateEnteredByKeysIsSelectedWhole)
{
    struct Case {
        const char *name;
        const char *mask;
        const char *entered; // "tab", "backtab", "alt", "mouse", "first" (of the window), "code"
        bool selected;
    };
    const Case cases[] = {
        {"Tab", "99/99/9999;_", "tab", true},
        {"Shift+Tab", "99/99/0000;_", "backtab", true},
        {"Alt+letter", "99/99/9999;_", "alt", true},
        {"a click", "99/99/9999;_", "mouse", false},
        {"the window's first field", "99/99/0000;_", "first", true},
        {"the field the window's opening gives the focus", "99/99/9999;_", "code", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        auto *label = new QLabel(QStringLiteral("&Data"));
        auto *date = new QLineEdit;
        auto *after = new QLineEdit;
        date->setInputMask(QLatin1String(c.mask));
        date->setText(QStringLiteral("16/12/2026"));
        label->setBuddy(date);
        for (QWidget *w : std::initializer_list<QWidget *>{before, label, date, after})
            layout->addWidget(w);
        const std::string entered = c.entered;
        if (entered == "first") before->setEnabled(false);
        if (entered == "code") date->setFocus();
        window.show();
        ASSERT_TRUE(test::Activated(&window));
        if (entered == "tab") {
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
        } else if (entered == "backtab") {
            after->setFocus();
            QTest::keyClick(after, Qt::Key_Backtab);
        } else if (entered == "alt") {
            before->setFocus();
            QTest::keyClick(before, Qt::Key_D, Qt::AltModifier);
        } else if (entered == "mouse") {
            QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(4, date->height() / 2));
        }
        ASSERT_TRUE(date->hasFocus());
        EXPECT_EQ(date->selectedText() == date->text(), c.selected);
        if (c.selected) {
            QTest::keyClicks(date, QStringLiteral("31122026"));
            EXPECT_EQ(date->text(), QStringLiteral("31/12/2026"));
        }
    }
}

TEST(BusyCursorTest, ModalFormGetsTheNormalCursorAndTheBusyOneReturns)
{
    ModalDriver driver;
    Qt::CursorShape insideForm = Qt::BlankCursor;
    driver.Then([&](QDialog &form) {
        insideForm = CurrentOverride();
        form.accept();
    });
    {
        BusyCursor busy;
        NameForm form;
        ShowModal(&form);
        EXPECT_EQ(insideForm, Qt::ArrowCursor);
        EXPECT_EQ(CurrentOverride(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BusyCursorTest, RestoresWhenAnExceptionPassesAndOnlyOnce)
{
    try {
        BusyCursor busy;
        ASSERT_EQ(CurrentOverride(), Qt::WaitCursor);
        throw std::runtime_error("job failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    BusyCursor outer;
    {
        BusyCursor inner;
        inner.Restore();
        EXPECT_EQ(CurrentOverride(), Qt::WaitCursor); // the outer one is still in place
    }
    EXPECT_EQ(CurrentOverride(), Qt::WaitCursor);
    outer.Restore();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LayoutTest, EscapeInTheFormClicksItsCancelButton)
{
    NameForm form;
    SetCancelButton(&form, form.exit);
    form.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.edit, &escape);
    EXPECT_EQ(form.exitClicks, 1);
    EXPECT_EQ(form.result(), mrAbort);

    form.show();
    form.exit->setEnabled(false);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.edit, &again);
    EXPECT_EQ(form.exitClicks, 1);
}

// Ctrl+Tab in any window walks the pages of the page control that holds the focus, past a hidden
// page, without anything installed by the form.
TEST(LayoutTest, CtrlTabWalksTheShownPagesOfEveryPageControl)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);
    QList<QLineEdit *> fields;
    for (const char *title : {"Generale", "Nascosta", "Note"}) {
        auto *page = new QWidget;
        auto *pageLayout = new QVBoxLayout(page);
        fields << new QLineEdit;
        pageLayout->addWidget(fields.back());
        tabs->addTab(page, QString::fromLatin1(title));
    }
    tabs->setTabVisible(1, false);
    window.show();
    ASSERT_TRUE(test::Activated(&window));
    fields[0]->setFocus();
    QTest::keyClick(fields[0], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(fields[2]->hasFocus());
    QTest::keyClick(fields[2], Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(fields[0]->hasFocus());
}

// A click on a page's tab takes the focus, as the old page controls did: keys typed next no longer
// go into the field left on the other page (a model combo that would act on them).
TEST(LayoutTest, AClickOnAPagesTabTakesTheFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *documento = new QLineEdit;
    auto *tabs = new QTabWidget;
    layout->addWidget(documento);
    layout->addWidget(tabs);
    for (const char *title : {"Intestazione", "Distinta"})
        tabs->addTab(new QLineEdit, QString::fromLatin1(title));
    window.show();
    ASSERT_TRUE(test::Activated(&window));
    documento->setFocus();
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(documento->hasFocus());
    EXPECT_TRUE(tabs->isAncestorOf(QApplication::focusWidget()));
}

#include "ModalTest.moc"
