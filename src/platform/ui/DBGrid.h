#pragma once

#include <QStringList>
#include <QTableView>

#include <functional>

namespace db {
class Dataset;
}

namespace masterdata {

class GridModel;

// A grid column: the field shown and its title (the field's label when empty).
struct GridColumn {
    QString field;
    QString title;
};

// A grid over a dataset that follows its current record and moves it when the user picks a row.
// Read-only unless SetEditable: then the cells of the current row can be typed while the dataset
// is being edited or inserted (typing never starts an edit, as in the record panels).
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    // Shows another dataset (a list panel switching between the table and a query).
    void SetDataset(db::Dataset *dataset);
    db::Dataset *DataSet() const { return m_dataset; }
    void SetColumns(const QList<GridColumn> &columns);
    void SetEditable(bool on);

    // Asked before the grid moves the dataset to another row; false keeps the current row.
    std::function<bool()> BeforeMove;

Q_SIGNALS:
    // A double click or Enter on a row.
    void Chosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void ShowCurrentRow();
    void FetchFirstRows();
    void SizeColumns();

    db::Dataset *m_dataset = nullptr;
    GridModel *m_model = nullptr;
    QList<GridColumn> m_columns;
    bool m_editable = false;
    bool m_following = false;
};

} // namespace masterdata
