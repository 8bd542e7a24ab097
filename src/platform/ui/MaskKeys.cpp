#include "platform/ui/MaskKeys.h"

#include "platform/ui/AppFilter.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace ui {

namespace {

const char kOpening[] = "v2kOpeningOnAField";

class MaskedTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            watched->setProperty(kOpening, true);
            return false;
        }
        if (event->type() != QEvent::FocusIn || watched == m_delivering || !watched->isWidgetType())
            return false;
        // The first field a window opens on, given by the window or by the form's own opening
        // code, is entered as by Tab; a click is not.
        QWidget *window = static_cast<QWidget *>(watched)->window();
        // A dialog sends one to itself as it is shown, before any field has the focus.
        if (window == watched) return false;
        const bool opening = window->property(kOpening).toBool();
        if (opening) window->setProperty(kOpening, QVariant());
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason;
        const bool byOpening = opening && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason;
        if (edit == nullptr || edit->inputMask().isEmpty() || (!byKeys && !byOpening)) return false;
        // The edit (and whatever watches it) takes the focus first, placing its cursor; the
        // selection comes after.
        m_delivering = edit;
        QCoreApplication::sendEvent(edit, event);
        m_delivering = nullptr;
        // A dialog being shown sends its field the focus before its window is active: the field
        // is already the window's, and keeps the selection when the window becomes active.
        if (edit->hasFocus() || edit->window()->focusWidget() == edit) edit->selectAll();
        return true;
    }

private:
    QObject *m_delivering = nullptr;
};

} // namespace

void MaskedEditsSelectOnTab()
{
    InstallAppFilterOnce<MaskedTab>("v2kMaskedEditsSelectOnTab");
}

} // namespace ui
