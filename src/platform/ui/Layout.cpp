#include "platform/ui/Layout.h"

#include "platform/ui/AppFilter.h"
#include "platform/ui/ButtonKeys.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/TabOrder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace ui {

namespace {

// Lives as a child of the button and watches the form: key presses the focused widget leaves
// unhandled travel up to the form.
class CancelKeyFilter : public QObject {
public:
    explicit CancelKeyFilter(QAbstractButton *button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) return CloseBox(*static_cast<QWidget *>(watched), *event);
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        if (!m_button->isEnabled() || m_button->isHidden()) return false;
        m_button->click();
        return true;
    }

private:
    // The window system's close (the title bar's close box, Alt+F4) leaves as Esc does, through
    // the button's handler: a close that skipped it left a half-applied result. The program's own
    // close() (an OK handler's, or the button's own) is no such request and closes as asked; with
    // the button disabled or hidden the window just closes.
    bool CloseBox(QWidget &form, QEvent &close) const
    {
        if (!close.spontaneous() || !m_button->isEnabled() || m_button->isHidden()) return false;
        close.ignore();
        // Clicked once the request has returned: while it runs, a close() of the handler's own
        // would find the window already closing and do nothing.
        QTimer::singleShot(
            0, m_button, [button = QPointer<QAbstractButton>(m_button), window = QPointer<QWidget>(&form)] {
                if (window.isNull() || !window->isVisible() || button.isNull() || !button->isEnabled())
                    return;
                // A box or another modal window opened meanwhile has the keyboard: it is answered first.
                if (QWidget *modal = QApplication::activeModalWidget(); modal != nullptr && modal != window)
                    return;
                button->click();
            });
        return true;
    }

    QAbstractButton *m_button;
};

} // namespace

QLabel *AddLabelled(QFormLayout *layout, const QString &label, QWidget *field)
{
    auto *caption = new QLabel(label);
    caption->setBuddy(field);
    layout->addRow(caption, field);
    return caption;
}

QLabel *AddLabelled(QGridLayout *layout, int row, int column, const QString &label, QWidget *field,
                    int columnSpan)
{
    auto *caption = new QLabel(label);
    caption->setBuddy(field);
    layout->addWidget(caption, row, column);
    layout->addWidget(field, row, column + 1, 1, columnSpan);
    return caption;
}

QHBoxLayout *ButtonRow(const QList<QAbstractButton *> &buttons, Qt::Alignment alignment)
{
    auto *row = new QHBoxLayout;
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) row->addStretch();
    for (QAbstractButton *button : buttons)
        row->addWidget(button);
    if (alignment & (Qt::AlignLeft | Qt::AlignHCenter)) row->addStretch();
    return row;
}

void SetCancelButton(QWidget *form, QAbstractButton *button)
{
    form->installEventFilter(new CancelKeyFilter(button));
    button->setProperty(kCancelButtonProperty, true);
}

void WideEnoughForCaption(QWidget *window)
{
    QFont bold = window->font();
    bold.setBold(true);
    const int frameButtons = 120;
    const int needed = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + frameButtons;
    window->setMinimumWidth(std::max(window->minimumWidth(), needed));
}

QGroupBox *Group(const QString &title, QLayout *content, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    group->setLayout(content);
    return group;
}

namespace {

// The next (step 1) or previous (-1) tab shown, round from the last to the first, with its first field.
void WalkPages(QTabWidget *tabs, int step)
{
    // A value the field or cell refuses keeps its page: left on a hidden page, its cell stayed
    // open unwritten while the window registered the value before it.
    if (!FocusedFieldAccepts(tabs)) return;
    const int count = tabs->count();
    for (int i = 1; i < count; ++i) {
        const int page = (tabs->currentIndex() + step * i + count) % count;
        if (tabs->isTabVisible(page) && tabs->isTabEnabled(page)) {
            tabs->setCurrentIndex(page);
            FocusFirstField(tabs);
            return;
        }
    }
}

// Ctrl+Tab where the focus is: the page control holding the focus, the innermost one.
class PagesCtrlTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A click on a tab takes the focus, as the old page controls did: keys typed next do not
        // go into the field left behind on the other page.
        if (event->type() == QEvent::Polish) {
            if (auto *bar = qobject_cast<QTabBar *>(watched);
                bar != nullptr && qobject_cast<QTabWidget *>(bar->parentWidget()) != nullptr &&
                bar->focusPolicy() == Qt::TabFocus)
                bar->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget()) return false;
        const auto &key = *static_cast<QKeyEvent *>(event);
        const int step = PageStep(key);
        if (step == 0) return false;
        auto *focus = static_cast<QWidget *>(watched);
        QTabWidget *tabs = PagesHolding(focus);
        // Inside the pages Ctrl+PgDn and Ctrl+PgUp stay the field's own or the page control's; a
        // grid keeps them (its last row) wherever it stands. From a header field above the pages
        // the window's pages turn.
        if (PageKey(key) && (tabs != nullptr || InsideGrid(focus))) return false;
        if (tabs == nullptr) tabs = PagesOfWindow(focus);
        if (tabs == nullptr) return false;
        WalkPages(tabs, step);
        return true;
    }

private:
    // Ctrl+Tab and Ctrl+PgDn forward, Ctrl+Shift+Tab and Ctrl+PgUp back; 0 for any other key.
    static int PageStep(const QKeyEvent &key)
    {
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ControlModifier && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_PageDown))
            return 1;
        if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_PageUp) return -1;
        if ((key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab) &&
            modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
            return -1;
        return 0;
    }

    static bool PageKey(const QKeyEvent &key)
    {
        return key.key() == Qt::Key_PageDown || key.key() == Qt::Key_PageUp;
    }

    static bool InsideGrid(const QWidget *focus)
    {
        for (const QWidget *w = focus; w != nullptr && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<const QAbstractItemView *>(w) != nullptr) return true;
        return false;
    }

    // The innermost page control of more than one page holding the focus.
    static QTabWidget *PagesHolding(QWidget *focus)
    {
        for (QWidget *w = focus; w != nullptr && !w->isWindow(); w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget());
                tabs != nullptr && tabs->count() > 1)
                return tabs;
        return nullptr;
    }

    // The first page control of more than one page shown in the focus's window.
    static QTabWidget *PagesOfWindow(const QWidget *focus)
    {
        const QWidget *window = focus->window();
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
            if (tabs->count() > 1 && tabs->isVisible() && tabs->window() == window) return tabs;
        return nullptr;
    }
};

} // namespace

void CtrlTabWalksPages(QTabWidget *tabs)
{
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), tabs);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(next, &QShortcut::activated, tabs, [tabs] { WalkPages(tabs, 1); });
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), tabs);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(previous, &QShortcut::activated, tabs, [tabs] { WalkPages(tabs, -1); });
}

void PagesTakeCtrlTab()
{
    InstallAppFilterOnce<PagesCtrlTab>("v2kPagesCtrlTab");
}

void FocusFirstField(QTabWidget *tabs)
{
    QWidget *page = tabs->currentWidget();
    if (page == nullptr) return;
    // The first field as the page shows it, whatever order its fields were made in.
    for (QWidget *w : FieldsAsLaidOut(page))
        if (w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    // The chain runs through the whole window, in the order Tab follows.
    for (QWidget *w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) != 0) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

QWidget *AddPage(QTabWidget *tabs, const QString &title, QLayout *content)
{
    auto *page = new QWidget;
    page->setLayout(content);
    tabs->addTab(page, title);
    return page;
}

} // namespace ui
