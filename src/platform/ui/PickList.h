#pragma once

#include <QStringList>

class QAbstractItemView;

namespace ui {

// A column of a plain item view (not a DBGrid, whose columns carry their own) typed over a
// drop-down of proposed texts: Alt+Down opens the list, and a partial word is completed to the
// first text it starts, so that "In" is written as "In Ordine" rather than dropped.
void SetPickList(QAbstractItemView &view, int column, const QStringList &texts);

} // namespace ui
