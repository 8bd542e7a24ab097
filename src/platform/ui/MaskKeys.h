#pragma once

namespace ui {

// A line edit with an input mask (a date "99/99/9999", a code of fixed digits) entered by Tab,
// Shift+Tab or its Alt+letter selects its whole text, as an edit without a mask does, so that the
// digits typed replace it: Qt would put the cursor on the first blank instead (the first
// character of a full date), and "31/12" typed over "16/12/2026" gave "11/12". The same holds for
// the field a window opens on, whether its tab order or its opening code puts the focus there.
// Installed once on the application.
void MaskedEditsSelectOnTab();

} // namespace ui
