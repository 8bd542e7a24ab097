/*
 * Works over the X connection Qt already holds, so its requests queue behind those the program has
 * made for the same window. One function sends a message to the root window; the others read back
 * what the window manager has set and answer yes or no, so a caller can poll them. Each read
 * blocks for its reply and frees it. No state is kept here: the progress of the barrier lives in
 * the window's own title.
 */
#include "WindowManager.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace driver {

namespace {

const QString kBarrier = QStringLiteral("v2k-barrier ");

xcb_connection_t *Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The 0 asks the server to create the atom if nobody has yet, so XCB_ATOM_NONE comes back only
// when the request itself fails.
xcb_atom_t Atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

QString VisibleName(QWidget *window)
{
    // The length counts 32-bit units, so up to 4096 bytes are read. A property that is not set
    // gives a reply of length zero, hence an empty name.
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(Connection(),
                               xcb_get_property(Connection(), 0, static_cast<xcb_window_t>(window->winId()),
                                                Atom("_NET_WM_VISIBLE_NAME"), Atom("UTF8_STRING"), 0, 1024),
                               nullptr);
    QString name;
    if (reply != nullptr)
        name = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

struct Geometry {
    int width = 0, height = 0;
};

Geometry GeometryOf(xcb_window_t window)
{
    xcb_get_geometry_reply_t *reply =
        xcb_get_geometry_reply(Connection(), xcb_get_geometry(Connection(), window), nullptr);
    Geometry geometry;
    if (reply != nullptr) geometry = {reply->width, reply->height};
    std::free(reply);
    return geometry;
}

} // namespace

void AskWindowManager(QWidget *window, const char *message, quint32 first)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = Atom(message);
    event.data.data32[0] = first;
    // Window managers listen on the root window with these two masks; an event sent to the window
    // itself would reach the program instead.
    xcb_send_event(Connection(), 0, xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // xcb buffers requests, and nothing here waits for a reply that would push this one out.
    xcb_flush(Connection());
}

bool AllRequestsDealtWith(QWidget *window)
{
    // The prefix check keeps repeated polls from stacking prefixes: "Cassa" becomes "v2k-barrier
    // Cassa" once and stays so until the names match.
    if (!window->windowTitle().startsWith(kBarrier)) window->setWindowTitle(kBarrier + window->windowTitle());
    if (VisibleName(window) != window->windowTitle()) return false;
    window->setWindowTitle(window->windowTitle().mid(kBarrier.size()));
    return true;
}

bool FrameWhole(QWidget *window)
{
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), id), nullptr);
    const xcb_window_t frame = tree != nullptr ? tree->parent : XCB_WINDOW_NONE;
    std::free(tree);
    xcb_get_property_reply_t *extents = xcb_get_property_reply(
        Connection(),
        xcb_get_property(Connection(), 0, id, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
    bool whole = false;
    // Four 32-bit values make 16 bytes; a window without the property yields 0 and counts as not
    // whole.
    if (frame != XCB_WINDOW_NONE && extents != nullptr && xcb_get_property_value_length(extents) == 16) {
        const auto *sides =
            static_cast<const quint32 *>(xcb_get_property_value(extents)); // left, right, top, bottom
        const Geometry client = GeometryOf(id), outer = GeometryOf(frame);
        // A client of 800x600 with extents 1, 1, 20, 5 needs a parent of exactly 802x625.
        whole = outer.width == client.width + int(sides[0] + sides[1]) &&
                outer.height == client.height + int(sides[2] + sides[3]);
    }
    std::free(extents);
    return whole;
}

} // namespace driver
