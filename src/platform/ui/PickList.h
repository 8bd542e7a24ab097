#pragma once

#include <QStringList>

#include <functional>

class QAbstractItemView;

namespace ui {

// A column of a plain item view (not a DBGrid, whose columns carry their own) typed over a
// drop-down of proposed texts: Alt+Down opens the list, and a partial word is completed to the
// first text it starts, so that "In" is written as "In Ordine" rather than dropped.
// `onlyThese`: the column takes nothing but those texts, so a key that starts none of them is
// refused with a beep as it is typed, rather than dropped unseen when the cell is written.
void SetPickList(QAbstractItemView &view, int column, const QStringList &texts, bool onlyThese = false);

// A column of a plain item view whose current cell shows an ellipsis button ("...") at its right
// edge, and beside the cell's editor while one is open, as a DBGrid's button column does. A click
// on it calls `press` with what the open editor holds (the editor is closed unwritten, so that the
// handler decides what the cell takes) or with the cell's text.
void SetEllipsis(QAbstractItemView &view, int column, std::function<void(const QString &text)> press);

} // namespace ui
