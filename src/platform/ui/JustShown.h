#pragma once

class QWidget;

namespace ui {

// A window just shown whose opening work asks questions at once, before the window manager has
// given it the keyboard: until the program goes back to its event loop, a box belongs to it and
// gives the keyboard back to it when it closes, not to the window that opened it.
void AsksAsSoonAsShown(QWidget &window);

} // namespace ui
