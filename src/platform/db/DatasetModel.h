#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

namespace db {

class Dataset;

// A grid's view of a dataset: one column per visible field (or per field named in Columns),
// rows read lazily as the view scrolls, texts with the fields' display masks. The model follows
// the dataset's current record (CurrentRowChanged) and moves it when the view selects a row.
// A view asks for rows later, from its timers: once the dataset is gone (its form closed) the
// model is empty and asking does nothing.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    // Field names shown, in order; empty means every visible field.
    void SetColumns(const QStringList &fieldNames);
    Dataset *GetDataset() const; // null once the dataset is gone
    QString FieldNameAt(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Makes the given row the dataset's current record (with its scroll events).
    void SelectRow(int row);

Q_SIGNALS:
    void CurrentRowChanged(int row);

private:
    void Reset();
    bool Usable() const;  // the dataset is there and open
    QList<int> m_columns; // field indexes
    QStringList m_columnNames;
    QPointer<Dataset> m_dataset;
    bool m_inserting = false;
};

} // namespace db
