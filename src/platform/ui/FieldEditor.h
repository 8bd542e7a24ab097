#pragma once

#include <QString>

#include <exception>

class QKeyEvent;
class QLineEdit;

namespace db {
class Error;
class Field;
} // namespace db

// What a line edit on a field does, whoever holds it (DBEdit, a grid cell): the same alignment,
// length, edit mask and keys, and the typed text written with the field's own setter.
namespace ui {

// Right-aligned numbers, the length of a text column, the field's edit mask.
void PrepareFieldEditor(QLineEdit &edit, const db::Field &field);

// The keys of a numeric field: digits, signs and (decimal fields) Italian separators; the
// keypad's decimal key types ",". Returns true when the key was handled here (typed or refused
// with a beep); the editor then skips its own handling.
bool HandleFieldKey(QLineEdit &edit, const db::Field &field, QKeyEvent &event);

// Writes typed text with the field's setter: empty text stores null. Throws what the field
// throws when it refuses the text.
void StoreFieldText(db::Field &field, const QString &text);

// A field's refusal as the user sees the field: named by `caption` (its label's text, its
// column's title) where it named the column, and prefixed with it where it named no field. A
// missing required value keeps its own naming (ShowError puts the focus there). Empty `caption`
// leaves the refusal as it is.
db::Error RefusalNamed(const std::exception &error, const db::Field &field, const QString &caption);

// An edit mask of the old style ("!99/99/0000;1;_": mask, whether literals are kept, blank
// character) as a Qt input mask; empty for an empty mask.
QString InputMaskOf(const QString &editMask);

} // namespace ui
