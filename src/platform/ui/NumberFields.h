#pragma once

#include "platform/core/TypedNumber.h"

#include <functional>
#include <optional>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace ui {

// One rule for every number a user types into a plain line edit: the keypad's decimal key gives
// the decimal comma (a whole-number field refuses it with a beep); the text the program puts the
// focus in is selected, so that typing replaces it; on leaving the field, and before any button
// acts (SetLeaveRule), the text is read by ReadTypedNumber, and a refusal names the field by its
// caption (`caption` where no label names it) and leaves the focus in it with the text selected.
void NumberField(QLineEdit *edit, const NumberLimits &limits, const QString &caption = {});
// The same, for a field whose limits follow the data (the lists a company holds): read each time the
// field is checked.
void NumberField(QLineEdit *edit, std::function<NumberLimits()> limits, const QString &caption = {});

// The limits a field was declared with by NumberField; nothing for any other widget.
std::optional<NumberLimits> NumberFieldLimits(const QWidget &edit);

// The number a number field holds as typed; nothing when it is empty or refused (its refusal is
// shown then). Forms read their number fields through it, never through their own parsing.
std::optional<double> NumberOf(QLineEdit *edit);

// The same rule for the cells of one column of a grid whose cells edit in a plain line edit: a
// refused cell keeps its editor open, names the column by its header's title, and is not written.
void NumberColumn(QAbstractItemView *grid, int column, const NumberLimits &limits);

// The limits of a grid's column declared by NumberColumn; nothing for other columns.
std::optional<NumberLimits> NumberColumnLimits(const QAbstractItemView &grid, int column);

} // namespace ui
