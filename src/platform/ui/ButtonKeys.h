#pragma once

namespace ui {

// A push button with the focus takes Return and Enter, as a focused button does on the desktops
// the shops know. Qt gives them only to default and auto-default buttons, and the forms turn
// auto-default off so that Return in a field presses no button: without this, Return on a
// focused "&Annulla" did nothing. Installed once on the application.
void FocusedButtonsTakeReturn();

} // namespace ui
