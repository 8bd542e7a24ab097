#include "platform/ui/OpeningFocus.h"

#include "platform/ui/AppFilter.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

namespace ui {

namespace {

const char kOpening[] = "v2kOpeningOffTheTabBar";

// The widget that takes the focus when `widget` is given it.
QWidget *FocusTaker(QWidget *widget)
{
    while (widget->focusProxy() != nullptr)
        widget = widget->focusProxy();
    return widget;
}

bool TakesTab(QWidget *widget, QWidget *within)
{
    return widget->isVisibleTo(within) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// The first widget inside `within`, in the order Tab follows from `from` on, that Tab stops on and
// that passes `wanted`. The tab bars of page controls nested in it are passed over for what their
// pages hold, and a scrolled panel for the fields it holds.
template <typename Wanted> QWidget *FirstInTabOrder(QWidget *within, QWidget *from, Wanted wanted)
{
    QWidget *w = from;
    do {
        // A page may itself be the field (a grid added as the page).
        if (w == within || within->isAncestorOf(w)) {
            QWidget *taker = FocusTaker(w);
            if (TakesTab(w, within) && qobject_cast<QTabBar *>(taker) == nullptr &&
                qobject_cast<QScrollArea *>(taker) == nullptr && TakesTab(taker, within) && wanted(taker))
                return taker;
        }
        w = w->nextInFocusChain();
    } while (w != from);
    return nullptr;
}

bool AnyWidget(QWidget *)
{
    return true;
}

QWidget *DefaultOrFirstButton(QWidget *window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->isDefault() && TakesTab(button, window)) return button;
    return FirstInTabOrder(window, window,
                           [](QWidget *w) { return qobject_cast<QAbstractButton *>(w) != nullptr; });
}

class OpeningOffTabBar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            // A window restored from minimised is told so spontaneously: it keeps its focus.
            if (IsFormOrDialog(widget) && !event->spontaneous()) widget->setProperty(kOpening, true);
            return false;
        }
        if (event->type() != QEvent::FocusIn || widget->isWindow()) return false;
        QWidget *window = widget->window();
        if (!window->property(kOpening).toBool()) return false;
        // Only the first focus the window's opening gives; whatever comes later is the user's.
        window->setProperty(kOpening, QVariant());
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::ShortcutFocusReason)
            return false;
        auto *bar = qobject_cast<QTabBar *>(widget);
        if (bar == nullptr) return false;
        QWidget *target = nullptr;
        if (auto *tabs = qobject_cast<QTabWidget *>(bar->parentWidget()))
            target = OpeningFieldOf(tabs);
        else {
            // A bar of its own switches what the fields after it show: the first of them.
            target = FirstInTabOrder(window, bar, AnyWidget);
            if (target == nullptr) target = DefaultOrFirstButton(window);
        }
        if (target == nullptr) return false;
        // The bar is told it loses a focus it was never told it had; nothing reaches it in between.
        target->setFocus(Qt::TabFocusReason);
        return target->hasFocus();
    }
};

} // namespace

QWidget *OpeningFieldOf(QTabWidget *tabs)
{
    if (QWidget *page = tabs->currentWidget(); page != nullptr)
        if (QWidget *field = FirstInTabOrder(page, page, AnyWidget); field != nullptr) return field;
    return DefaultOrFirstButton(tabs->window());
}

void WindowsOpenOffTheirTabBars()
{
    InstallAppFilterOnce<OpeningOffTabBar>("v2kWindowsOpenOffTheirTabBars");
}

} // namespace ui
