#include "platform/ui/FieldRules.h"

#include "platform/ui/AppFilter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace ui {

namespace {

const char kRuleName[] = "v2kLeaveRule";

// The window's cancel button (Esc's, or a button box's rejecting one) leaves without the field's
// value: it is never stopped by it.
bool Cancels(const QWidget *owner)
{
    if (owner->property(kCancelButtonProperty).toBool()) return true;
    auto *button = qobject_cast<QAbstractButton *>(const_cast<QWidget *>(owner));
    auto *box = button != nullptr ? qobject_cast<QDialogButtonBox *>(button->parentWidget()) : nullptr;
    return box != nullptr && box->buttonRole(button) == QDialogButtonBox::RejectRole;
}

class LeaveRule : public QObject {
public:
    LeaveRule(QWidget *field, std::function<bool()> rule)
        : QObject(field), m_field(field), m_rule(std::move(rule))
    {
        setObjectName(QLatin1String(kRuleName));
        field->installEventFilter(this);
    }

    void Replace(std::function<bool()> rule) { m_rule = std::move(rule); }

    // Runs the rule once at a time: its own message takes the focus from the field.
    bool Check()
    {
        if (m_running) return true;
        m_running = true;
        const bool accepted = m_rule();
        m_running = false;
        if (!accepted) BackIntoField();
        return accepted;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A box, a drop-down or another window took the keyboard: the user has not left the field.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        QWidget *next = QApplication::focusWidget();
        if (next == nullptr || next->window() != m_field->window()) return false;
        // A click on the cancel button leaves without the value; Tab onto it is leaving the field
        // (the fields after it may all be hidden, as a page's options for another choice are).
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (Cancels(next) && !tabbed) return false;
        Check();
        return false;
    }

private:
    void BackIntoField()
    {
        QPointer<QWidget> field = m_field;
        const auto back = [field] {
            if (field.isNull() || !field->isVisible()) return;
            field->setFocus(Qt::OtherFocusReason);
            if (auto *line = qobject_cast<QLineEdit *>(field.data())) line->selectAll();
        };
        back();
        // The control the user was going to takes the focus after this event: give it back then.
        QTimer::singleShot(0, m_field, back);
    }

    QWidget *m_field;
    std::function<bool()> m_rule;
    bool m_running = false;
};

LeaveRule *RuleOf(const QWidget *field)
{
    for (const QWidget *w = field; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (auto *rule = w->findChild<LeaveRule *>(QLatin1String(kRuleName), Qt::FindDirectChildrenOnly))
            return rule;
        // A field's inner edit (a spin box's, a combo's) carries its owner's rule; a window's panel does not.
        if (w != field) break;
    }
    return nullptr;
}

bool IsReturn(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// The window an action or shortcut belongs to, through the widget that holds it.
const QWidget *OwnerWidget(QObject *watched)
{
    if (watched->isWidgetType()) return static_cast<QWidget *>(watched);
    if (auto *shortcut = qobject_cast<QShortcut *>(watched))
        return qobject_cast<QWidget *>(shortcut->parent());
    if (auto *action = qobject_cast<QAction *>(watched)) {
        for (QObject *o = action->parent(); o != nullptr; o = o->parent())
            if (o->isWidgetType()) return static_cast<QWidget *>(o);
    }
    return nullptr;
}

class RulesBeforeButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Once, where the key starts: in the field itself.
            QWidget *focus = QApplication::focusWidget();
            if (watched != focus || !IsReturn(*static_cast<QKeyEvent *>(event))) return false;
            LeaveRule *rule = RuleOf(focus);
            return rule != nullptr && !rule->Check();
        }
        case QEvent::Shortcut: {
            const QWidget *owner = OwnerWidget(watched);
            QWidget *focus = QApplication::focusWidget();
            // The field's own keys (its "..." by its letter) act on the text themselves.
            if (owner == nullptr || focus == nullptr || owner == focus || focus->isAncestorOf(owner))
                return false;
            if (owner->window() != focus->window() || Cancels(owner)) return false;
            return !FocusedFieldAccepts(owner);
        }
        case QEvent::MouseButtonPress: {
            // Before the button takes the focus (or, taking none, acts with the field unchecked):
            // a refusal keeps the press from reaching it.
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button == nullptr || !button->isEnabled()) return false;
            QWidget *focus = QApplication::focusWidget();
            if (focus == nullptr || focus == button || focus->window() != button->window() ||
                focus->isAncestorOf(button) || Cancels(button))
                return false;
            return !FocusedFieldAccepts(button);
        }
        default:
            return false;
        }
    }
};

} // namespace

void SetLeaveRule(QWidget *field, std::function<bool()> rule)
{
    if (auto *existing = field->findChild<LeaveRule *>(QLatin1String(kRuleName), Qt::FindDirectChildrenOnly))
        existing->Replace(std::move(rule));
    else
        new LeaveRule(field, std::move(rule));
}

bool FocusedFieldAccepts(const QWidget *within)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == nullptr || (within != nullptr && focus->window() != within->window())) return true;
    LeaveRule *rule = RuleOf(focus);
    return rule == nullptr || rule->Check();
}

void FieldRulesBeforeButtons()
{
    InstallAppFilterOnce<RulesBeforeButtons>("v2kFieldRulesBeforeButtons");
}

} // namespace ui
