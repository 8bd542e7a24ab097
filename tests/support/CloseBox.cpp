#include "support/CloseBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QWidget>

namespace test {

void PressCloseBox(QWidget &window)
{
    QPointer<QWidget> guard(&window);
    QCloseEvent close;
    // The window system's request reaches the window as a spontaneous event; sendEvent would
    // make it the program's own close().
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&window, &close);
    if (close.isAccepted() && !guard.isNull() && guard->isVisible()) {
        guard->hide();
        if (guard->testAttribute(Qt::WA_DeleteOnClose)) guard->deleteLater();
    }
    QApplication::processEvents();
}

} // namespace test
