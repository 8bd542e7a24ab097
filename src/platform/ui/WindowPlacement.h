#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// Where a window's frame goes so that the user can reach it: inside the available area (no
// title bar above the top of the screen, no edge beyond it), shrunk when it is larger, and, for
// a window that stays on top, off the menu bars of the main windows it would cover (below the
// main window when there is room there, else below the menu bar). `frame` and the menu bars are
// in global coordinates; the result is the frame's new rectangle.
QRect PlacedFrame(const QRect &frame, const QRect &available, bool staysOnTop = false,
                  const QList<QRect> &mainWindows = {}, const QList<QRect> &menuBars = {});

// Where the window's frame stands, or goes once the window manager has framed it.
QPoint FrameTopLeft(const QWidget &window);

// The size of the window with its frame (estimated before the window manager has framed it).
QSize FrameSize(const QWidget &window);

// Moves the window's frame (not its client area) to the point, also while the window is being
// shown and the window manager has not framed it yet, when move() would place the client area
// there and leave the frame's left border and title bar off the screen.
void MoveFrame(QWidget &window, const QPoint &frameTopLeft);

// Places a window by PlacedFrame, with its own frame margins (estimated before the window
// manager has framed it).
void KeepInsideScreen(QWidget &window);

// From now on every top-level window is placed by KeepInsideScreen as it is shown. Installed once.
// A window that asked for no place of its own comes up centred over its owner, or on the screen
// when it is marked by CentredOnScreen.
void KeepWindowsInsideScreen();

// Marks a window that comes up centred on the screen rather than over its owner (which may be a
// main window reduced to its menu bar at the top of the screen).
void CentredOnScreen(QWidget &window);

} // namespace ui
