#include "platform/ui/Minimised.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

#ifdef V2K_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace ui {

namespace {

#ifdef V2K_HAVE_XCB
xcb_connection_t *X11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The X window the window manager keeps for the window. QWidget::winId() keeps the first native
// window a widget was given, and a window whose native window was made again since (as happens to
// some forms before they are first shown) answers with one nobody manages: its WM_TRANSIENT_FOR
// reads as none, the guard left the link to its owner in place, and the window manager minimised
// the owner (the main window) along with the form. The window handle always names the current one.
xcb_window_t NativeWindow(QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return static_cast<xcb_window_t>(handle != nullptr ? handle->winId() : window->winId());
}
#endif

// Maps the window again: on X11 this is how a client brings an iconic window back, and the window
// manager's state is the one that counts. Qt's own state may already read "not minimised" while
// the window manager still keeps the window iconic (a print manager shown as the form was being
// minimised), and then setting the state again asks nothing of it. Mapping a window that is on
// screen does nothing.
void MapAgain(QWidget *window)
{
#ifdef V2K_HAVE_XCB
    xcb_connection_t *connection = X11Connection();
    if (connection == nullptr) return;
    xcb_map_window(connection, NativeWindow(window));
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

#ifdef V2K_HAVE_XCB
// One window of the window's own property, 0 when it has none.
xcb_window_t WindowProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = 0;
    if (reply != nullptr && xcb_get_property_value_length(reply) == sizeof(xcb_window_t))
        value = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
#endif

// A window manager that minimises a window minimises the windows it stands over as well (openbox
// goes up the chain of WM_TRANSIENT_FOR to its top: a form minimised for a print took the main
// window with it, a print manager minimised for a preview took the form and the main window).
// While it is minimised the window stands over the program's hidden leader window instead, as
// Qt's dialogs without an owner do: no window of the screen, and not the whole group either (a
// modal window over the group would be raised again in front of the preview). The caller puts the
// link back once the window is on screen again. Returns the window it stood over, 0 for none.
unsigned StandOverNone(QWidget *window)
{
#ifdef V2K_HAVE_XCB
    xcb_connection_t *connection = X11Connection();
    if (connection == nullptr) return 0;
    const xcb_window_t id = NativeWindow(window);
    const xcb_window_t over = WindowProperty(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    if (over == 0) return 0;
    const xcb_atom_t leaderAtom = Atom(connection, "WM_CLIENT_LEADER");
    const xcb_window_t leader = leaderAtom != XCB_ATOM_NONE ? WindowProperty(connection, id, leaderAtom) : 0;
    if (leader == over) return 0;
    if (leader != 0)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &leader);
    else
        xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
    return over;
#else
    Q_UNUSED(window);
    return 0;
#endif
}

void StandOverAgain(QWidget *window, unsigned over)
{
#ifdef V2K_HAVE_XCB
    xcb_connection_t *connection = X11Connection();
    if (connection == nullptr || over == 0) return;
    const auto parent = static_cast<xcb_window_t>(over);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, NativeWindow(window), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &parent);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(over);
#endif
}

const char kSteppedAside[] = "v2kSteppedAside";

} // namespace

bool SteppedAside(const QWidget &window)
{
    return window.property(kSteppedAside).toBool();
}

void ShowAgain(QWidget &window, Qt::WindowStates state)
{
    window.setWindowState(state & ~Qt::WindowMinimized);
    MapAgain(&window);
    if (QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == &window)
        window.activateWindow();
}

Minimised::Minimised(QWidget *widget)
{
    QWidget *window = widget != nullptr ? widget->window() : nullptr;
    // A window already minimised is left to the guard that minimised it: nested guards give it
    // back once, when the outermost ends.
    if (window == nullptr || !window->isVisible() || window->isMinimized()) return;
    m_window = window;
    m_linked = window;
    m_state = window->windowState();
    m_over = StandOverNone(window);
    window->setProperty(kSteppedAside, true);
    window->setWindowState(m_state | Qt::WindowMinimized);
}

void Minimised::Keep()
{
    if (m_window != nullptr) m_window->setProperty(kSteppedAside, false);
    m_window = nullptr;
}

Minimised::~Minimised()
{
    // After the window is mapped again: the window manager has brought back this window alone by
    // then (the requests reach it in this order).
    const auto relink = qScopeGuard([this] {
        if (m_linked != nullptr) StandOverAgain(m_linked, m_over);
    });
    if (m_window == nullptr) return;
    m_window->setProperty(kSteppedAside, false);
    if (m_state & Qt::WindowMinimized)
        m_window->setWindowState(m_state);
    else
        ShowAgain(*m_window, m_state); // the user printed from this window: the keyboard is back
}

} // namespace ui
