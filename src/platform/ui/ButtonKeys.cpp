#include "platform/ui/ButtonKeys.h"

#include <QApplication>
#include <QDialog>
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

// The default button of a window: shown, and the window's own (not one of a window inside it).
QPushButton *DefaultButton(QWidget *window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->isDefault() && button->isVisible() && button->window() == window) return button;
    return nullptr;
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
        // The key went up to the window: nothing in it used it.
        auto *window = qobject_cast<QWidget *>(watched);
        if (window == nullptr || !window->isWindow() || qobject_cast<QDialog *>(window) != nullptr ||
            !window->isActiveWindow())
            return false;
        QPushButton *button = DefaultButton(window);
        if (button == nullptr) return false;
        if (button->isEnabled()) button->click();
        return true;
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
