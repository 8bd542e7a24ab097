#include "platform/ui/ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace ui {

namespace {

class FocusedButtonReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button == nullptr || button->autoDefault() || button->isDefault() || !button->hasFocus() ||
            !button->isEnabled())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
            return false;
        button->click();
        return true;
    }
};

} // namespace

void FocusedButtonsTakeReturn()
{
    static const char name[] = "v2kFocusedButtonReturn";
    if (qApp == nullptr || qApp->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new FocusedButtonReturn(qApp);
    filter->setObjectName(QLatin1String(name));
    qApp->installEventFilter(filter);
}

} // namespace ui
