// The close box of every window of the commands does what its Esc does.

#include "StartupFixture.h"
#include "support/CloseBox.h"
#include "support/Registrations.h"

#include "platform/ui/Dialogs.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using test::StartupTest;

namespace {

// What leaving a window did: the buttons it clicked, the questions it asked, whether it closed
// and with which result.
struct Departure {
    QStringList clicked;
    QStringList asked;
    bool closed = false;
    int result = -1;
    bool operator==(const Departure &) const = default;
    bool DidNothing() const { return clicked.isEmpty() && asked.isEmpty() && !closed; }
    QString Text() const
    {
        return QStringLiteral("[%1] asked [%2] %3 %4")
            .arg(clicked.join(u','), asked.join(u'|'),
                 closed ? QStringLiteral("closed") : QStringLiteral("open"))
            .arg(result);
    }
};

Departure Leave(QWidget &window, void (*how)(QWidget &))
{
    Departure departure;
    QPointer<QWidget> guard(&window);
    {
        // The work a window queues as it opens (a selection it asks first) is done before a user
        // can reach the window's close box; left undone, it would run inside the leaving, on a
        // window already gone.
        ui::DialogScript opening;
        for (int i = 0; i < 4; ++i)
            opening.Answer(ui::mrCancel);
        QApplication::processEvents();
    }
    if (guard.isNull() || !guard->isVisible()) return departure;
    QList<QMetaObject::Connection> connections;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        connections << QObject::connect(button, &QAbstractButton::clicked, button,
                                        [&departure, button] { departure.clicked << button->text(); });
    ui::DialogScript script; // every question answered "Annulla"
    for (int i = 0; i < 4; ++i)
        script.Answer(ui::mrCancel);
    how(window);
    QApplication::processEvents();
    for (const auto &connection : std::as_const(connections))
        QObject::disconnect(connection);
    departure.asked = script.Texts() + script.Errors();
    departure.closed = guard.isNull() || !guard->isVisible();
    if (auto *dialog = qobject_cast<QDialog *>(guard.data())) departure.result = dialog->result();
    return departure;
}

void PressEsc(QWidget &window)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && window.isAncestorOf(focus) ? focus : &window, Qt::Key_Escape);
}

void PressCloseBox(QWidget &window)
{
    test::PressCloseBox(window);
}

// A close box that skipped what Esc runs left a half-applied result (a line without the packages
// its details hold). Every window the commands open is left once by Esc and once by its close box
// (Alt+F4 is the same request): where Esc runs anything, the close box runs the same.
void CloseBoxDoesWhatEscDoes(test::StartupTest &t)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(t.Start(), shell::ExitOk);
    QMap<QString, Departure> byEsc, byCloseBox;
    QStringList errors;
    const auto sweep = [&errors](QMap<QString, Departure> &into, void (*how)(QWidget &)) {
        int seen = 0;
        return test::ForEveryCommandWindow(
            [&](QWidget &window) {
                // Named before it is left: leaving may delete it.
                const QString key =
                    QString::number(++seen) + u' ' + QString::fromLatin1(window.metaObject()->className());
                into.insert(key, Leave(window, how));
            },
            errors);
    };
    EXPECT_GT(sweep(byEsc, PressEsc), 90);
    sweep(byCloseBox, PressCloseBox);
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(byCloseBox.keys(), byEsc.keys());
    QStringList found;
    for (auto it = byEsc.cbegin(); it != byEsc.cend(); ++it) {
        if (it.value().DidNothing()) continue; // Esc has no work there: the close box just closes
        const Departure other = byCloseBox.value(it.key());
        if (!(other == it.value()))
            found << it.key().section(u' ', 1) + QStringLiteral(": Esc ") + it.value().Text() +
                         QStringLiteral(", close box ") + other.Text();
    }
    found.removeDuplicates();
    EXPECT_EQ(found.join(u'\n').toStdString(), "");
}

} // namespace

TEST_F(StartupTest, EveryWindowOfTheCommandsLeftByItsCloseBoxDoesWhatEscDoes)
{
    CloseBoxDoesWhatEscDoes(*this);
}

// A row shown in a list or a record being edited is what Esc and the close box may leave
// half-applied.
TEST_F(StartupTest, EveryWindowOfTheCommandsLeftByItsCloseBoxDoesWhatEscDoesOnTheCompanyInUse)
{
    PrepareCompanyInUse();
    CloseBoxDoesWhatEscDoes(*this);
}
