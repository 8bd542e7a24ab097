#pragma once

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>

namespace db {
class Dataset;
struct Bookmark;
} // namespace db

namespace ui {

class GridModel;

// A grid column: the field shown and its title (the field's label when empty).
struct GridColumn {
    QString field;
    QString title;
    // Texts the cell's editor proposes in a drop-down; any other text can still be typed.
    QStringList pickList = {};
};

// What a grid allows beyond showing rows and following the dataset's current record.
struct GridOptions {
    // The current row's cells can be typed while the dataset is in Edit or Insert. Each cell
    // edits its field as DBEdit does; a lookup field's cell is a drop-down of its lookup list
    // and writes the key.
    bool editing = false;
    // Typing in a cell while the dataset is browsing starts the edit (StartEdit) first.
    bool autoEdit = false;
    // Ins, or moving down past the last row, appends a record (StartAppend).
    bool appending = false;
    // Several rows can be selected (SelectedBookmarks).
    bool multiSelect = false;
    // What Tab and Shift+Tab do; the cell being typed is written first either way.
    enum class Tab {
        Cells, // from cell to cell, row after row (the view's own)
        Rows,  // as Cells, but Tab in the last column goes on to the first column and then down,
               // appending a record past the last row when the grid appends
        Leave, // on to the next (Shift+Tab: the previous) control of the window
    };
    Tab tab = Tab::Cells;
};

// A grid over a dataset that follows its current record and moves it when the user picks a row.
// Columns are as wide as their fields' display widths. Read-only unless its options say so.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    // Shows another dataset (a list panel switching between the table and a query).
    void SetDataset(db::Dataset *dataset);
    db::Dataset *DataSet() const;
    void SetColumns(const QList<GridColumn> &columns);
    void SetOptions(const GridOptions &options);
    const GridOptions &Options() const { return m_options; }
    // The editing option alone (typing never starts an edit, as in the record panels).
    void SetEditable(bool on);
    // The controls Tab::Leave goes to instead of the window's focus chain (either may be null).
    void SetTabNeighbours(QWidget *previous, QWidget *next);

    // The rows selected, in the order shown (the current row when nothing else is selected).
    QList<db::Bookmark> SelectedBookmarks();

    // A picture drawn in a cell before its text, none when null: the dataset's row and the grid's
    // column (see FieldAt).
    std::function<QIcon(int row, int column)> CellPicture;
    // The value of a field in a row of the dataset, for CellPicture.
    QVariant ValueAt(int row, const QString &field) const;

    // Asked before the grid moves the dataset to another row; false keeps the current row.
    std::function<bool()> BeforeMove;
    // Start an edit or an appended record for the grid's options; the dataset's own Edit and
    // Append when not set. They return false when the record was not put in edit.
    std::function<bool()> StartEdit;
    std::function<bool()> StartAppend;

Q_SIGNALS:
    // A double click or Enter on a row (not while the grid edits).
    void Chosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void ShowCurrentRow();
    void FetchFirstRows();
    void SizeColumns();
    bool Editing() const;
    bool RunStep(const std::function<bool()> &step, void (*fallback)(db::Dataset &));
    bool AppendRow();
    bool AtLastRow() const;
    bool WriteOpenEditor();
    bool TabTakesKey(bool forward) const;
    void TabMove(bool forward);

    QPointer<db::Dataset> m_dataset; // the dataset may go before the grid
    GridModel *m_model = nullptr;
    QList<GridColumn> m_columns;
    GridOptions m_options;
    bool m_following = false;
    bool m_committing = false;
    bool m_refused = false; // the last text written by a cell editor was refused
    QPointer<QWidget> m_tabPrevious, m_tabNext;
};

} // namespace ui
