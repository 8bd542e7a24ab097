/*
 * Counts message boxes from an event filter on the whole application and rejects each from a zero
 * timer, so the reject runs from the event loop and not inside the Show event.
 */
#include "support/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace test {

ShownBoxes::ShownBoxes()
{
    qApp->installEventFilter(this);
}

ShownBoxes::~ShownBoxes()
{
    qApp->removeEventFilter(this);
}

bool ShownBoxes::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            ++m_count;
            // The guarded pointer turns null if the box is deleted first.
            QTimer::singleShot(0, box, [box = QPointer<QMessageBox>(box)] {
                if (box != nullptr) box->reject();
            });
        }
    return false;
}

} // namespace test
