#pragma once

#include <functional>

class QWidget;

namespace ui {

// Marks the button SetCancelButton gives Esc to: leaving by it runs no field's rule.
inline constexpr char kCancelButtonProperty[] = "v2kCancelButton";

// A rule a field checks as the user leaves it (an amount over what is due, a number its column
// cannot hold): `rule` shows its own message and returns false to refuse. The rule runs when the
// field loses the focus to another control of its window, and, through FieldRulesBeforeButtons,
// before any button, default button, mnemonic or shortcut of the window acts while the focus is
// still in the field; a refusal stops the button and leaves the focus in the field with its text
// selected. A second call replaces the rule.
void SetLeaveRule(QWidget *field, std::function<bool()> rule);

// Whether the field the user is in (the focus widget of `within`'s window) accepts what it holds:
// true when it has no rule. A refusal puts the focus back in it, text selected. A grid cell being
// typed is left to its grid first, which writes it or refuses it (its editor then stays open with
// the keyboard in it), so that no button acts on a row whose cell holds a refused value.
bool FocusedFieldAccepts(const QWidget *within);

// Installed once on the application (by TypedCodesBeforeButtons): Return and Enter in a field with
// a rule, a button's Alt+letter or shortcut, a menu or window shortcut, and a click on a button
// run the focused field's rule first.
void FieldRulesBeforeButtons();

} // namespace ui
