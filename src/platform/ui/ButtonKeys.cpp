#include "platform/ui/ButtonKeys.h"

#include "platform/ui/AppFilter.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/FieldRules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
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

// A grid, a list or a cell editor in one moves, edits or chooses with Return, even where it leaves
// the key unaccepted: the window's default button ("&Registra" under the journal's lines) must not
// take a Return meant for a row.
bool InGrid(const QWidget *focus, const QWidget *window)
{
    for (const QWidget *w = focus; w != nullptr && w != window; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w) != nullptr) return true;
    return false;
}

// A window that is not a dialog and not a pop-up: Qt presses the default button of a QDialog only.
bool PlainWindow(const QObject *watched)
{
    const auto *window = qobject_cast<const QWidget *>(watched);
    return window != nullptr && window->isWindow() && qobject_cast<const QDialog *>(window) == nullptr &&
           window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip;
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
        // The key went up to a plain window: nothing in it used it. It presses the window's
        // default button, as it does in a dialog; a window without one presses nothing.
        if (!PlainWindow(watched)) return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isActiveWindow() || InGrid(QApplication::focusWidget(), window)) return false;
        QPushButton *button = DefaultButton(window);
        if (button == nullptr) return false;
        if (button->isEnabled()) button->click();
        return true;
    }
};

// The code field whose edit has the focus, in the button's own window; null when there is none.
DBCodeField *TypingField(const QWidget *button)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != button->window()) return nullptr;
    for (QWidget *w = focus->parentWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (auto *field = qobject_cast<DBCodeField *>(w)) return field->CodeEdit() == focus ? field : nullptr;
    return nullptr;
}

class CodeBeforeButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut) return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button == nullptr) return false;
        DBCodeField *field = TypingField(button);
        // The field's own "..." is its search, which reads the typed text itself.
        if (field == nullptr || field->isAncestorOf(button)) return false;
        return !field->Commit();
    }
};

// A dialog has one default button: setting one takes it from the other.
class DefaultWhileVisible : public QObject {
public:
    DefaultWhileVisible(QPushButton *button, QPushButton *otherwise)
        : QObject(button), m_button(button), m_otherwise(otherwise)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_button->setDefault(true);
        else if (event->type() == QEvent::Hide && m_otherwise != nullptr)
            m_otherwise->setDefault(true);
        return false;
    }

private:
    QPushButton *m_button;
    QPointer<QPushButton> m_otherwise;
};

} // namespace

void DefaultWhileShown(QPushButton *button, QPushButton *otherwise)
{
    new DefaultWhileVisible(button, otherwise);
}

void TypedCodesBeforeButtons()
{
    InstallAppFilterOnce<CodeBeforeButton>("v2kTypedCodeBeforeButton");
    FieldRulesBeforeButtons();
}

void FocusedButtonsTakeReturn()
{
    InstallAppFilterOnce<ButtonReturn>("v2kFocusedButtonReturn");
}

} // namespace ui
