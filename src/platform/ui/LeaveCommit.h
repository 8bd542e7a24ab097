#pragma once

class QWidget;

namespace ui {

// Writes what a line edit bound to a field holds and has not written yet, as the clerk leaves it
// or presses a button: a text refused before is refused again, with its message. True when
// there is nothing to write or it was written.
bool CommitLeaving(QWidget *control);

// The window's cancel button (Esc's, or a button box's rejecting one): leaving by it runs no
// field's rule.
bool IsCancelButton(const QWidget *owner);

} // namespace ui
