#include "support/CloseBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <QWindow>

namespace test {

void PressCloseBox(QWidget &window)
{
    QWindow *handle = window.window()->windowHandle();
    if (handle == nullptr) return; // never shown: no title bar to click
    // Through the platform window, as the window manager's request arrives: the form gets it as
    // a spontaneous close, unlike the program's own close().
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
    QApplication::processEvents();
}

} // namespace test
