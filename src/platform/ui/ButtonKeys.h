#pragma once

class QPushButton;
class QWidget;

namespace ui {

// Return and Enter for the buttons of every window, installed once on the application:
// - a Return that no control of a plain window used presses the window's default button, as Qt
//   does in a dialog only; a grid's Return never does (it is the grid's own key);
// - a push button with the focus takes them, as a focused button does on the desktops the shops
//   know (Qt gives them only to default and auto-default buttons);
// - no button becomes a dialog's default on its own: Qt makes the first auto-default button of
//   a dialog with no default button its default, and Return in any field pressed it (a "..." that
//   opened a file dialog, an "&Esci" that closed the window), so buttons are never auto-default
//   outside Qt's own button boxes.
void FocusedButtonsTakeReturn();

// A button pressed by its Alt+letter or its shortcut key leaves the focus where it is, so a code
// typed into a code field is not written yet when the button acts: installed once on the
// application, it writes the focused field's typed code first. A code the field refuses (or one
// that opens its list to choose from) stops the button: it must not act on the old code. It also
// installs FieldRulesBeforeButtons (FieldRules.h): a field's rule on leaving runs first too.
void TypedCodesBeforeButtons();

// A panel with a default button of its own ("&Ritorna" of a list shown in place of the record):
// while the button shows, Return in the panel's fields presses it; once the panel is gone, the
// window's default (`otherwise`, "&Conferma") takes Return again. Follows the button's own show
// and hide, so it holds however the panel is switched (stack, page, a panel hidden).
void DefaultWhileShown(QPushButton *button, QPushButton *otherwise);

// Ctrl+Tab and Ctrl+Shift+Tab in every window, installed once on the application: they walk the
// pages of the innermost page control that holds the focus, skipping hidden pages, as
// CtrlTabWalksPages does (Qt's own walk shows a hidden page with no tab selected). From a field
// outside every page control (a header above the pages) they, and Ctrl+PgDn and Ctrl+PgUp, walk
// the window's page control; a grid keeps its own Ctrl+PgDn. In Layout.cpp.
void PagesTakeCtrlTab();

} // namespace ui
