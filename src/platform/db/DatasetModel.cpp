/*
 * Presents a dataset to Qt's views by turning its signals into the model's begin and end
 * notifications. Reset builds m_columns, the map from view columns to field indexes through which
 * headers, cells and names are then looked up. Cell values are not copied here: they are asked of
 * the dataset at each call. Selection travels both ways, from the dataset through
 * CurrentRowChanged and from the view through SelectRow.
 */
#include "platform/db/DatasetModel.h"

#include "platform/db/Dataset.h"

namespace db {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    connect(dataset, &Dataset::DataReset, this, &DatasetModel::Reset);
    // Qt wants beginInsertRows before the rows change and endInsertRows after, which is the order
    // in which InsertRow emits. The flag makes sure an end is passed on only when its begin was.
    connect(dataset, &Dataset::RowsAboutToBeInserted, this, [this](int first, int last) {
        beginInsertRows({}, first, last);
        m_inserting = true;
    });
    connect(dataset, &Dataset::RowsInserted, this, [this](int, int) {
        if (m_inserting) {
            m_inserting = false;
            endInsertRows();
        }
    });
    connect(dataset, &Dataset::RowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataset, &Dataset::RowRemoved, this, [this](int) { endRemoveRows(); });
    connect(dataset, &Dataset::RowChanged, this, [this](int row) {
        // The whole row is announced, since one assignment can also change calculated fields.
        // Without columns there is no valid last index to give.
        if (row >= 0 && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    connect(dataset, &Dataset::CurrentChanged, this, [this](int row, int) { Q_EMIT CurrentRowChanged(row); });
    // QPointer is already null when destroyed is emitted, so rowCount returns 0 by itself; only
    // the columns have to be cleared.
    connect(dataset, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_columns.clear();
        m_inserting = false;
        endResetModel();
    });
    Reset();
}

void DatasetModel::SetColumns(const QStringList &fieldNames)
{
    // The names are kept, not just their indexes, so that each later reset looks them up again;
    // they can therefore be set before the dataset opens.
    m_columnNames = fieldNames;
    Reset();
}

Dataset *DatasetModel::GetDataset() const
{
    return m_dataset;
}

bool DatasetModel::Usable() const
{
    return m_dataset && m_dataset->Active();
}

void DatasetModel::Reset()
{
    beginResetModel();
    m_columns.clear();
    if (Usable()) {
        if (m_columnNames.isEmpty()) {
            // Visibility is read only here: a field shown or hidden later takes effect at the next
            // reset.
            for (int i = 0; i < m_dataset->FieldCount(); ++i)
                if (m_dataset->FieldAt(i).Visible()) m_columns << i;
        } else {
            for (const QString &name : m_columnNames)
                if (Field *field = m_dataset->FindField(name)) m_columns << field->Index();
        }
    }
    endResetModel();
    // A reset makes views forget their current index, so the current row is announced again once
    // it has ended.
    if (Usable()) Q_EMIT CurrentRowChanged(m_dataset->CurrentRow());
}

QString DatasetModel::FieldNameAt(int column) const
{
    if (column < 0 || column >= m_columns.size() || !m_dataset) return QString();
    return m_dataset->FieldAt(m_columns.at(column)).FieldName();
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !Usable()) return 0;
    // Counts only the rows fetched so far; the view learns of others through canFetchMore.
    return m_dataset->FetchedCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size() || !m_dataset) return {};
    const int fieldIndex = m_columns.at(index.column());
    switch (role) {
    // Display gives the formatted text, edit the field's value itself.
    case Qt::DisplayRole:
        return m_dataset->DisplayTextAt(index.row(), fieldIndex);
    case Qt::EditRole:
        return m_dataset->ValueAt(index.row(), fieldIndex);
    case Qt::TextAlignmentRole:
        return m_dataset->FieldAt(fieldIndex).IsNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= m_columns.size() || !m_dataset)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_dataset->FieldAt(m_columns.at(section)).DisplayLabel();
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && Usable() && m_dataset->CanFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && Usable()) m_dataset->FetchMore(100);
}

void DatasetModel::SelectRow(int row)
{
    // The comparison also ends the round trip: a view that selects the row just announced by
    // CurrentRowChanged does not move the dataset again.
    if (Usable() && row != m_dataset->CurrentRow()) m_dataset->SetCurrentRow(row);
}

} // namespace db
