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
    int asked = 0;
    bool closed = false;
    int result = -1;
    bool Same(const Departure &other) const
    {
        return clicked == other.clicked && asked == other.asked && closed == other.closed &&
               result == other.result;
    }
    bool DidNothing() const { return clicked.isEmpty() && asked == 0 && !closed; }
    QString Text() const
    {
        return QStringLiteral("[%1] asked %2 %3 %4")
            .arg(clicked.join(u','))
            .arg(asked)
            .arg(closed ? QStringLiteral("closed") : QStringLiteral("open"))
            .arg(result);
    }
};

Departure Leave(QWidget &window, const std::function<void(QWidget &)> &how)
{
    Departure departure;
    QPointer<QWidget> guard(&window);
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
    departure.asked = 4 - script.Pending();
    departure.closed = guard.isNull() || !guard->isVisible();
    if (auto *dialog = qobject_cast<QDialog *>(guard.data())) departure.result = dialog->result();
    return departure;
}

void PressEsc(QWidget &window)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && window.isAncestorOf(focus) ? focus : &window, Qt::Key_Escape);
}

} // namespace

// A close box that skipped what Esc runs left a half-applied result (a line without the packages
// its details hold). Every window the commands open is left once by Esc and once by its close box
// (Alt+F4 is the same request): where Esc runs anything, the close box runs the same.
TEST_F(StartupTest, EveryWindowOfTheCommandsLeftByItsCloseBoxDoesWhatEscDoes)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    QMap<QString, Departure> byEsc, byCloseBox;
    QStringList errors;
    int seen = 0;
    const auto record = [&](QMap<QString, Departure> &into, void (*how)(QWidget &)) {
        seen = 0;
        return [&into, how, &seen](QWidget &window) {
            const QString key = QString::number(++seen) + QStringLiteral(" ") +
                                QString::fromLatin1(window.metaObject()->className());
            into.insert(key, Leave(window, how));
        };
    };
    const int opened = test::ForEveryCommandWindow(record(byEsc, PressEsc), errors);
    EXPECT_GT(opened, 90);
    test::ForEveryCommandWindow(record(byCloseBox, [](QWidget &window) { test::PressCloseBox(window); }),
                                errors);
    EXPECT_EQ(errors, QStringList());
    QStringList found;
    for (auto it = byEsc.cbegin(); it != byEsc.cend(); ++it) {
        if (it.value().DidNothing()) continue; // Esc has no work there: the close box just closes
        const Departure other = byCloseBox.value(it.key());
        if (!other.Same(it.value()))
            found << it.key().section(u' ', 1) + QStringLiteral(": Esc ") + it.value().Text() +
                         QStringLiteral(", close box ") + other.Text();
    }
    found.removeDuplicates();
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "");
}
