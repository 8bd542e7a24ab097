#include "platform/ui/MaskKeys.h"

#include "platform/ui/AppFilter.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace ui {

namespace {

class MaskedTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || watched == m_delivering) return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (edit == nullptr || edit->inputMask().isEmpty() ||
            (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
             reason != Qt::ShortcutFocusReason))
            return false;
        // The edit (and whatever watches it) takes the focus first, placing its cursor; the
        // selection comes after.
        m_delivering = edit;
        QCoreApplication::sendEvent(edit, event);
        m_delivering = nullptr;
        if (edit->hasFocus()) edit->selectAll();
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
