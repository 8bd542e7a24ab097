#pragma once

#include <QtGlobal>

class QWidget;

// What the driver asks of the window manager, and learns from it, through the program's own X
// connection.
namespace driver {

// A client message about the window to the window manager, as its title bar's buttons, a task bar
// or xdotool send it: "WM_CHANGE_STATE" with 3 minimises it, "_NET_ACTIVE_WINDOW" with 2 (a pager)
// brings it back and gives it the keyboard.
void AskWindowManager(QWidget *window, const char *message, quint32 first);

// Whether the window manager has dealt with every request the program made about the window until
// the first call: the first call sets a title that reaches the window manager after those requests,
// and the window manager shows it (_NET_WM_VISIBLE_NAME) once it has read all of them. The call
// that returns true puts the title back.
bool AllRequestsDealtWith(QWidget *window);

// Whether the window manager's frame holds the whole window: not while it draws the window going
// to or coming back from its icon (openbox shrinks and moves the frame meanwhile).
bool FrameWhole(QWidget *window);

} // namespace driver
