#include "support/ActiveWindow.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace test {

bool BecameActive(QWidget *window)
{
    // The application hands the keyboard focus to the window as it makes it the active one.
    QWidget *top = window->window();
    return QTest::qWaitFor([top] { return QApplication::activeWindow() == top; });
}

bool Activated(QWidget *window)
{
    window->window()->activateWindow();
    return BecameActive(window);
}

} // namespace test
