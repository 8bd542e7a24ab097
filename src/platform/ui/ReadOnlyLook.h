#pragma once

class QKeyEvent;
class QWidget;

namespace ui {

// A field that takes no typing says so: installed once on the application, every line edit,
// multi-line field and spin box of the program takes the read-only look while it is read-only
// (the window's colour behind its text), and a key that would type into it is answered with a
// beep instead of being dropped unseen; so is a key a field drops because it is full. Drop-downs and grid
// cells that take no choice show the same look through ShowReadOnly.
void ReadOnlyFieldsShowIt();

// Whether this key would type a character into a line edit already as long as it takes.
bool DropsAtLength(const QWidget &field, const QKeyEvent &key);

// Gives the widget the read-only look, or takes it away.
void ShowReadOnly(QWidget &widget, bool readOnly);
// Whether the widget shows the read-only look (or is disabled, which shows it its own way).
bool LooksReadOnly(const QWidget &widget);

} // namespace ui
