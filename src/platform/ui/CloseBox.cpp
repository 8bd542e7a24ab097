#include "platform/ui/CloseBox.h"

#include "platform/ui/AppFilter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {

const char kRunsEsc[] = "v2kCloseBoxRunsEsc";

class CloseBoxIsEsc : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the window system's request: a form's own close() (its "&Esci") closes as it asks.
        if (event->type() != QEvent::Close || !event->spontaneous() || !watched->isWidgetType()) return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!IsFormOrDialog(window) || !window->property(kRunsEsc).toBool()) return false;
        // The Esc runs once the window system's close has returned: a handler that closes the
        // window itself would find it already closing and be ignored.
        event->ignore();
        QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
            if (window.isNull() || !window->isVisible()) return;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &esc);
            if (!esc.isAccepted() && !window.isNull() && window->isVisible()) window->close();
        });
        return true;
    }
};

} // namespace

void CloseBoxRunsEsc(QWidget *form)
{
    form->setProperty(kRunsEsc, true);
}

void CloseBoxesActAsEsc()
{
    InstallAppFilterOnce<CloseBoxIsEsc>("v2kCloseBoxesActAsEsc");
}

} // namespace ui
