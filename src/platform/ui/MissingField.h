#pragma once

#include <QString>

class QWidget;

namespace db {
class Dataset;
}

namespace ui {

class DBGrid;

// A required field left empty, named as the user sees it inside `within`: by the caption of the
// control that shows it, else by the title of the grid column that shows it ("Il campo 'Codice'
// deve avere un valore."). The page it sits on comes forward and the focus goes into the control
// or the cell. `dataset` is the field's dataset; when it is not known, the field of a record being
// edited. False, with nothing shown, when nothing inside `within` shows the field.
bool ShowMissingField(QWidget &within, const QString &fieldName, db::Dataset *dataset = nullptr);

// The column of `grid` showing the calculated field `column` stands for the data field `field`
// (a code read through its key): a refusal about `field` names that column. A lookup field's
// column stands for its key by itself.
void ColumnStandsFor(DBGrid &grid, const QString &column, const QString &field);

} // namespace ui
