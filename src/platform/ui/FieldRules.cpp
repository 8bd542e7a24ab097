#include "platform/ui/FieldRules.h"
#include "platform/ui/LeaveCommit.h"

#include "platform/ui/AppFilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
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

// The editor of a grid's current cell that holds the keyboard (the editor itself or its inner
// edit), with its grid; null when the keyboard is not in one.
QWidget *OpenCellEditor(QWidget *focus, QAbstractItemView **view)
{
    for (QWidget *w = focus; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        QWidget *viewport = w->parentWidget();
        if (viewport == nullptr) return nullptr;
        auto *grid = qobject_cast<QAbstractItemView *>(viewport->parentWidget());
        if (grid == nullptr || grid->viewport() != viewport) continue;
        if (grid->indexWidget(grid->currentIndex()) != w) return nullptr;
        *view = grid;
        return w;
    }
    return nullptr;
}

// The keyboard back in a cell whose text was refused, its text selected; again once the control
// the user was going to has taken the focus after this event.
void BackInto(QWidget *editor)
{
    const QPointer<QWidget> cell = editor;
    const auto back = [cell] {
        if (cell.isNull() || !cell->isVisible()) return;
        cell->setFocus(Qt::OtherFocusReason);
        QLineEdit *line = qobject_cast<QLineEdit *>(cell.data());
        if (line == nullptr) line = cell->findChild<QLineEdit *>();
        if (line != nullptr) line->selectAll();
    };
    back();
    QTimer::singleShot(0, cell, back);
}

// A cell being typed is left to its grid, as a click elsewhere leaves it: the grid's delegate
// writes it, or refuses it with its own message and keeps the editor open. Whether it was taken;
// a refusal puts the keyboard back in the cell.
bool CellAccepts(QAbstractItemView *view, QWidget *editor)
{
    // A window not active gets no focus change: the cell stays as it is.
    if (!view->isActiveWindow()) return true;
    const QPersistentModelIndex index = view->currentIndex();
    const QPointer<QWidget> cell = editor;
    const QPointer<QAbstractItemView> grid = view;
    view->setFocus(Qt::OtherFocusReason);
    if (cell.isNull() || grid.isNull() || grid->indexWidget(index) != cell) return true;
    BackInto(cell);
    return false;
}

// A cell editor of the window still open while the keyboard is elsewhere: its grid refused what
// it holds when the keyboard left it (a written cell closes its editor).
QWidget *RefusedCell(QWidget &window)
{
    for (QAbstractItemView *view : window.findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || view->window() != &window) continue;
        QWidget *editor = view->indexWidget(view->currentIndex());
        if (editor != nullptr && editor->isVisible() && !editor->hasFocus() &&
            !editor->isAncestorOf(QApplication::focusWidget()))
            return editor;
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

private:
    // A click on a page's tab, where the field or cell left refused its value: the page stays,
    // with the keyboard back in it. The click gave the bar the focus before it reaches here.
    static bool KeepsPage(QTabBar &bar, const QEvent &event)
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != bar.window()) return false;
        if (QWidget *cell = RefusedCell(*bar.window())) {
            BackInto(cell);
            return true;
        }
        if (focus == &bar || !event.spontaneous()) return !FocusedFieldAccepts(&bar);
        QAbstractItemView *view = nullptr;
        return RuleOf(focus) != nullptr || OpenCellEditor(focus, &view) != nullptr;
    }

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
            if (auto *bar = qobject_cast<QTabBar *>(watched)) return KeepsPage(*bar, *event);
            // Before the button acts (taking no focus, it would act with the field unchecked): a
            // refusal keeps the press from reaching it.
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button == nullptr || !button->isEnabled()) return false;
            QWidget *focus = QApplication::focusWidget();
            if (focus == nullptr || focus->window() != button->window() || Cancels(button)) return false;
            // A click has given the button the focus before it reaches here: leaving the field
            // ran its rule (or the grid wrote its cell) then, and a refusal kept the keyboard in
            // the field, or a cell's editor open. Checked again, it would be refused twice.
            if (event->spontaneous() && (button->focusPolicy() & Qt::ClickFocus)) {
                QAbstractItemView *view = nullptr;
                if (focus != button && !focus->isAncestorOf(button) &&
                    (RuleOf(focus) != nullptr || OpenCellEditor(focus, &view) != nullptr))
                    return true;
                if (QWidget *cell = RefusedCell(*button->window())) {
                    BackInto(cell);
                    return true;
                }
                return false;
            }
            if (focus == button || focus->isAncestorOf(button)) return false;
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
    if (LeaveRule *rule = RuleOf(focus)) return rule->Check();
    QAbstractItemView *view = nullptr;
    if (QWidget *cell = OpenCellEditor(focus, &view)) return CellAccepts(view, cell);
    if (!CommitLeaving(focus)) {
        focus->setFocus(Qt::OtherFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(focus)) line->selectAll();
        return false;
    }
    return true;
}

bool IsCancelButton(const QWidget *owner)
{
    return Cancels(owner);
}

void FieldRulesBeforeButtons()
{
    InstallAppFilterOnce<RulesBeforeButtons>("v2kFieldRulesBeforeButtons");
}

} // namespace ui
