#pragma once

class QKeyEvent;
class QWidget;

namespace ui {

// The decimal key of the numeric keypad (whatever character the keyboard layout gives it).
bool IsKeypadDecimal(const QKeyEvent &event);
// In a numeric edit (line edit, spin box) the keypad's decimal key types the Italian decimal
// separator ",", so that amounts can be typed on the keypad alone.
void InstallDecimalKey(QWidget *numericEdit);

} // namespace ui
