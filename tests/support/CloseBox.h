#pragma once

class QWidget;

namespace test {

// Closes the window as its title bar's close box (or Alt+F4) does: the window system's close
// request, which the window may refuse; a window that takes it is hidden as Qt then hides it. Then
// runs what the request queued.
void PressCloseBox(QWidget &window);

} // namespace test
