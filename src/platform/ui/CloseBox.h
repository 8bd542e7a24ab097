#pragma once

class QWidget;

namespace ui {

// From now on, the close box of every form and dialog (and Alt+F4, which the window manager turns
// into the same request) does what Esc does in the window: the cancel button's handler, the form's
// own Esc, a dialog's reject. A close that skipped them left a half-applied result (a line without
// the packages its details hold). Where Esc does nothing, the window just closes. Installed once
// on the application; it looks after the windows whose Esc runs a handler: those with a cancel
// button (SetCancelButton) and those marked below.
void CloseBoxesActAsEsc();

// The form's Esc runs a handler of its own (its key handling): the close box runs it too.
void CloseBoxRunsEsc(QWidget *form);

} // namespace ui
