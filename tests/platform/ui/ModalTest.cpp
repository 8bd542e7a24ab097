#include "platform/ui/Modal.h"
#include "platform/ui/Layout.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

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

#include "ModalTest.moc"
