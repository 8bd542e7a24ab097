#pragma once

class QWidget;

namespace test {

// Closes the shown window as its title bar's close box (or Alt+F4, which the window manager turns
// into the same request) does: the window system's close request reaches the window's platform
// window, which asks the form and hides it when the form agrees. Then runs what the request queued.
void PressCloseBox(QWidget &window);

} // namespace test
