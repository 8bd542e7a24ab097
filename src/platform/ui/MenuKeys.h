#pragma once

namespace ui {

// Pop-up menus by keys, installed once on the application:
// - Shift+F10 opens the focused control's pop-up menu, as the Menu key does (Qt opens it by the
//   Menu key only); over a grid it opens at the current cell;
// - a pop-up menu opened by keys starts on its first item, so Return runs it and the arrows walk
//   from there (Qt opens it with no item chosen, and Return then does nothing).
void MenusTakeKeys();

} // namespace ui
