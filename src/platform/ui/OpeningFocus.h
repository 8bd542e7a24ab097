#pragma once

class QTabWidget;
class QWidget;

namespace ui {

// A window that opens with the keyboard on the tab bar of a page control (the bar comes first in
// the Tab order, or the form's opening code focuses the control) gets it on the first field of
// the page shown instead, so that the user can type at once; on a page with no field, on the
// window's default button, or its first button. A tab bar standing on its own gives it to the
// first field after it. A window restored from minimised, and a focus
// the user gives the bar with the mouse or an Alt+letter, are left as they are. Installed once on
// the application.
void WindowsOpenOffTheirTabBars();

// The field the rule above gives the keyboard to on the current page of `tabs` (nullptr when
// there is nothing to give it to).
QWidget *OpeningFieldOf(QTabWidget *tabs);

} // namespace ui
