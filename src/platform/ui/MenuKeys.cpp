#include "platform/ui/MenuKeys.h"

#include "platform/ui/AppFilter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {

// Where a menu opened by keys over `w` stands, in `w`'s coordinates: at the mouse when it is
// over the control, else at the current cell of a grid, else in the middle.
QPoint KeyMenuPoint(QWidget *w)
{
    const QPoint mouse = w->mapFromGlobal(QCursor::pos());
    if (w->rect().contains(mouse)) return mouse;
    if (auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget());
        view != nullptr && view->viewport() == w && view->currentIndex().isValid()) {
        const QRect cell = view->visualRect(view->currentIndex()) & w->rect();
        if (!cell.isEmpty()) return cell.center();
    }
    return w->rect().center();
}

QAction *FirstItem(const QMenu &menu)
{
    for (QAction *action : menu.actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) return action;
    return nullptr;
}

class KeyMenus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ContextMenu:
            // Qt's Menu key and Shift+F10 below; a click starts the menu on no item.
            m_byKeys = static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
            // The menu shows while the event is delivered; one that nobody opened ends with it.
            if (m_byKeys) QTimer::singleShot(0, this, [this] { m_byKeys = false; });
            return false;
        case QEvent::MouseButtonPress:
            m_byKeys = false;
            return false;
        case QEvent::Show:
            if (auto *menu = qobject_cast<QMenu *>(watched); menu != nullptr && m_byKeys) {
                m_byKeys = false;
                m_opening = menu;
            }
            return false;
        case QEvent::UpdateRequest:
        case QEvent::Paint:
        case QEvent::KeyPress:
            // Once the menu has placed itself (popup() and exec() choose no item after showing it),
            // and before its first key.
            if (m_opening != nullptr && watched == m_opening) {
                QMenu *menu = m_opening;
                m_opening = nullptr;
                if (menu->activeAction() == nullptr)
                    if (QAction *first = FirstItem(*menu)) menu->setActiveAction(first);
            }
            if (event->type() == QEvent::KeyPress) return ShiftF10(watched, *static_cast<QKeyEvent *>(event));
            return false;
        default:
            return false;
        }
    }

private:
    bool ShiftF10(QObject *watched, const QKeyEvent &key)
    {
        if (key.key() != Qt::Key_F10 || (key.modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        QWidget *focus = QApplication::focusWidget();
        // Once, where the key starts (not again as it goes up to the window), never over a menu.
        if (watched != focus || focus == nullptr || !focus->isEnabled() || QApplication::activePopupWidget())
            return false;
        QWidget *target = focus;
        if (auto *view = qobject_cast<QAbstractItemView *>(focus)) target = view->viewport();
        const QPoint at = KeyMenuPoint(target);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), Qt::NoModifier);
        QApplication::sendEvent(target, &menu);
        return true;
    }

    bool m_byKeys = false;
    QPointer<QMenu> m_opening;
};

} // namespace

void MenusTakeKeys()
{
    InstallAppFilterOnce<KeyMenus>("v2kMenusTakeKeys");
}

} // namespace ui
