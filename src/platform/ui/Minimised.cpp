#include "platform/ui/Minimised.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#ifdef V2K_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace ui {

namespace {

// Maps the window again: on X11 this is how a client brings an iconic window back, and the window
// manager's state is the one that counts. Qt's own state may already read "not minimised" while
// the window manager still keeps the window iconic (a print manager shown as the form was being
// minimised), and then setting the state again asks nothing of it. Mapping a window that is on
// screen does nothing.
void MapAgain(QWidget *window)
{
#ifdef V2K_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_map_window(x11->connection(), static_cast<xcb_window_t>(window->winId()));
    xcb_flush(x11->connection());
#else
    Q_UNUSED(window);
#endif
}

} // namespace

Minimised::Minimised(QWidget *widget)
{
    QWidget *window = widget != nullptr ? widget->window() : nullptr;
    // A window already minimised is left to the guard that minimised it: nested guards give it
    // back once, when the outermost ends.
    if (window == nullptr || !window->isVisible() || window->isMinimized()) return;
    m_window = window;
    m_state = window->windowState();
    window->setWindowState(m_state | Qt::WindowMinimized);
}

Minimised::~Minimised()
{
    if (m_window == nullptr) return;
    m_window->setWindowState(m_state);
    if (m_state & Qt::WindowMinimized) return;
    MapAgain(m_window);
    // The user printed from this window: it has the keyboard again, unless a modal window is up.
    if (QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == m_window)
        m_window->activateWindow();
}

} // namespace ui
