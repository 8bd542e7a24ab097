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
class GridDelegate;

// A grid column: the field shown and its title (the field's label when empty).
struct GridColumn {
    QString field;
    QString title;
    // Texts the cell's editor proposes in a drop-down; any other text the field's mask allows can
    // still be typed. A button column shows its button instead of the drop-down.
    QStringList pickList = {};
    // A button column: its current cell shows an ellipsis button ("...") at its right edge, beside
    // the cell's editor while one is open. A click on it, or Ctrl+Enter in the cell, emits
    // DBGrid::ButtonClicked; a grid names its button columns by setting this in SetColumns.
    bool button = false;
    // The button first writes what the cell's open editor holds into the field, as leaving the
    // cell would (a text the field refuses keeps the editor open and the button unpressed). By
    // default the editor is closed unwritten and its text handed to the button's handler.
    bool buttonWritesText = false;
    // Enter (Return) in the cell presses its button as Ctrl+Enter does: the column's chooser,
    // also while the grid edits.
    bool enterPresses = false;
};

// What a grid allows beyond showing rows and following the dataset's current record.
struct GridOptions {
    // The current row's cells can be typed while the dataset is in Edit or Insert. Each cell
    // edits its field as DBEdit does; a lookup field's cell is a drop-down of its lookup list
    // and writes the key.
    bool editing = false;
    // Typing in a cell while the dataset is browsing starts the edit (StartEdit) first; so do F2,
    // Alt+Down on a cell with a list, and a double click on a pick-list cell. Typing on an empty
    // table of a grid that appends starts a new record (StartAppend).
    bool autoEdit = false;
    // Ins, or moving down past the last row, appends a record (StartAppend), typed from its first
    // cell. Esc on a new record nobody typed into cancels it.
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
    // A double click on a button column's cell presses its button instead of opening the editor.
    bool doubleClickButton = false;
    // Enter emits Chosen also in an editing grid: a cell being typed is written first (a text
    // the field refuses keeps its editor and chooses nothing). Enter in a column whose button
    // takes it (GridColumn::enterPresses) presses the button instead.
    bool enterChooses = false;
    // A double click chooses as Enter does; off where the window gives the double click another
    // command (it then connects QAbstractItemView::doubleClicked itself).
    bool doubleClickChooses = true;
};

// A grid over a dataset that follows its current record and moves it when the user picks a row.
// Columns are as wide as their fields' display widths. Read-only unless its options say so.
// An editing grid marks its current cell (the cell a key goes to) with a frame of its own; its
// cells that cannot be typed look read-only, and a key typed on one beeps. A lookup field's cell
// drops down its list unless its column has a button, which is then its only chooser; Up and Down
// in a cell whose list is closed move to the row above or below.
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
    // The width that shows every column whole as the grid has sized them, with its frame, its row
    // header and room for a vertical scroll bar.
    int WidthForColumns() const;
    // The controls Tab::Leave goes to instead of the window's focus chain (either may be null).
    void SetTabNeighbours(QWidget *previous, QWidget *next);
    // A window's own rule for Tab on the current cell, over the options' (from a sheet's last
    // typed column to the next row): where TabIsOwn(forward) holds, Tab on the grid or in the
    // cell being typed writes the cell and closes its editor, then OwnTab moves the keyboard.
    // Unset, the options alone decide.
    std::function<bool(bool forward)> TabIsOwn;
    std::function<void(bool forward)> OwnTab;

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
    // Whether a cell can be typed, on top of the grid's own rules (its options, the dataset in
    // Edit or Insert, a writable field): the dataset's row and the grid's column. Every cell the
    // grid's rules allow can be typed when not set. A key typed on a cell it refuses beeps.
    std::function<bool(int row, int column)> CellEditable;
    // Whether the current row may be deleted, on top of the grid's own rule: Ctrl+Del on a row
    // not being typed asks "Eliminare il record?" and deletes it (Yes; No and Esc keep it) in an
    // editing grid whose dataset can be changed (through the window's record buttons over the
    // same dataset, when it has them); elsewhere the key beeps. A
    // dataset that hides its rows instead does so in its BeforeDelete.
    std::function<bool()> CanDelete;

    // Presses the button of the current cell when its column is a button column.
    void PressButton();
    // Where a new record is typed from: the current row's first cell that can be typed (or that
    // has a button) becomes the current cell and the grid takes the focus. Does nothing unless the grid edits
    // a record of its dataset.
    void EnterFirstCell();

Q_SIGNALS:
    // A double click (unless the options give it away) or Enter on a row (not while the grid
    // edits, unless it chooses on Enter).
    // Enter on a button column that takes it (GridColumn::enterPresses) presses the button instead.
    void Chosen();
    // The button of a button column was pressed on the dataset's row (the current one). `text`
    // is what the cell's open editor held, or the cell's edit text when none was open; an open
    // editor is closed without writing it, so that the handler decides what the row takes, unless
    // the column writes it first (GridColumn::buttonWritesText).
    void ButtonClicked(int row, int column, const QString &text);
    // The current cell moved to another column of the same row (the column left).
    void ColumnLeft(int column);
    // The user moved the current cell to another row and the dataset followed it there.
    void RowEntered(int row);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void keyboardSearch(const QString &search) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class GridDelegate;
    bool HasButton(const QModelIndex &index) const;
    bool IsCurrentCell(const QModelIndex &index) const;
    QRect ButtonRect(const QModelIndex &index) const;
    void ShowCurrentRow();
    void FetchFirstRows();
    void SizeColumns();
    bool Editing() const;
    bool RunStep(const std::function<bool()> &step, void (*fallback)(db::Dataset &));
    bool AppendRow();
    bool AtLastRow() const;
    bool WriteOpenEditor();
    bool TabLeaves() const;
    bool TabTakesKey(bool forward) const;
    bool TabIsTheWindows(bool forward) const;
    bool EnterPressesButton() const;
    bool EnterKey(const QKeyEvent &event);
    bool CancelsEmptyRow(const QKeyEvent &event) const;
    bool HasList(const QModelIndex &index) const;
    bool OpenCellKey(const QKeyEvent &event);
    bool DeleteKey(const QKeyEvent &event);
    bool OwnsCtrlDel() const;
    bool Deletable() const;
    void TabMove(bool forward);

    QPointer<db::Dataset> m_dataset; // the dataset may go before the grid
    GridModel *m_model = nullptr;
    QList<GridColumn> m_columns;
    GridOptions m_options;
    bool m_following = false;
    bool m_committing = false;
    bool m_refused = false; // the last text written by a cell editor was refused
    QPointer<QWidget> m_tabPrevious, m_tabNext;
    bool m_buttonDown = false; // the mouse pressed the current cell's button
};

} // namespace ui
