#pragma once
// Waiting for the window the keys are meant for. QTest::qWaitForWindowActive is not enough: a
// dialog counts as active for it while the window that owns it has the focus, so keys typed next
// may go to the owner instead. These wait until the application names this very window as its
// active one, which also moves the keyboard focus into it; both give up after QTest's default
// timeout.

class QWidget;

namespace test {

// The window (or the window of the widget) brought in front and given the keyboard, as a user's
// click on it does; true once it is the application's active window.
bool Activated(QWidget *window);

// True once the window (or the window of the widget) has become the application's active window
// on its own, as a form that takes the keyboard when it is shown must; nothing asks for it.
bool BecameActive(QWidget *window);

} // namespace test
