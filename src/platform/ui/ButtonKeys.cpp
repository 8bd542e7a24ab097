#include "platform/ui/ButtonKeys.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

namespace ui {

namespace {

bool IsReturn(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

class ButtonReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            // Before a dialog is shown, when Qt would pick its auto-default button.
            if (auto *button = qobject_cast<QPushButton *>(watched);
                button != nullptr && qobject_cast<QDialogButtonBox *>(button->parentWidget()) == nullptr)
                button->setAutoDefault(false);
            return false;
        }
        if (event->type() != QEvent::KeyPress || !IsReturn(*static_cast<QKeyEvent *>(event))) return false;
        if (auto *button = qobject_cast<QPushButton *>(watched)) {
            if (button->autoDefault() || button->isDefault() || !button->hasFocus() || !button->isEnabled())
                return false;
            button->click();
            return true;
        }
        return false;
    }
};
} // namespace

void FocusedButtonsTakeReturn()
{
    static const char name[] = "v2kFocusedButtonReturn";
    if (qApp == nullptr || qApp->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ButtonReturn(qApp);
    filter->setObjectName(QLatin1String(name));
    qApp->installEventFilter(filter);
}

} // namespace ui
