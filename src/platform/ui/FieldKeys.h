#pragma once

namespace ui {

// Keys and the wheel stay with the field the user is in, installed once on the application:
// - A text field with the focus keeps its copy and select-all keys, also while it is read-only
//   (a note shown while the record is not being edited): a window's shortcut on Ctrl+C or Ctrl+A
//   acts from its other controls only. Qt leaves those keys to a read-only multi-line field's
//   window, and the article form's Ctrl+C then opened the purchase guide instead of copying.
// - A name typed into a closed drop-down keeps its spaces: once typing has begun, a space goes
//   into the text searched for instead of opening the list, where the rest of the name and the
//   Alt+letter that leaves the box would be lost.
// - The wheel changes a drop-down or a spin box only once the user has gone into it; over any
//   other it scrolls what holds the box, and it gives the box no focus.
// - A field that takes no typing looks read-only and beeps at a typed key (ReadOnlyLook.h).
void FieldsKeepTheirKeys();

} // namespace ui
