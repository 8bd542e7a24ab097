#pragma once

// What the grid sweeps read of a grid's column: whether it is a number the user types, whole or
// not, and its title.

#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumberFields.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPalette>

#include <optional>

namespace test {

// A dataset grid's field behind a column, when it is a number the grid lets the user type.
inline const db::Field *NumberFieldOf(const ui::DBGrid &grid, int column)
{
    auto *model = dynamic_cast<db::DatasetModel *>(grid.model());
    db::Dataset *dataset = grid.DataSet();
    if (model == nullptr || dataset == nullptr || !grid.Options().editing || !grid.Options().autoEdit)
        return nullptr;
    const db::Field *field = dataset->FindField(model->FieldNameAt(column));
    if (field == nullptr || field->Kind() != db::FieldKind::Data || field->ReadOnly() || !field->IsNumeric())
        return nullptr;
    // A cell the grid will not let be typed looks read-only.
    const QModelIndex cell = model->index(0, column);
    if (model->data(cell, Qt::BackgroundRole) == QVariant(QApplication::palette().brush(QPalette::Window)))
        return nullptr;
    return field;
}

// Whether the column holds whole numbers only; nothing when it is not a number column the user types.
inline std::optional<bool> WholeColumn(const QAbstractItemView &view, int column)
{
    if (const std::optional<NumberLimits> limits = ui::NumberColumnLimits(view, column)) return limits->whole;
    if (auto *grid = qobject_cast<const ui::DBGrid *>(&view))
        if (const db::Field *field = NumberFieldOf(*grid, column)) {
            const db::FieldType type = field->DataType();
            return type == db::FieldType::SmallInt || type == db::FieldType::Integer ||
                   type == db::FieldType::LargeInt || type == db::FieldType::AutoInc;
        }
    return std::nullopt;
}

inline QString Title(const QAbstractItemView &grid, int column)
{
    return grid.model()->headerData(column, Qt::Horizontal).toString().remove(QLatin1Char('&')).trimmed();
}

} // namespace test
