#include "platform/ui/DBGrid.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Error.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/LookupList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace ui {

namespace {

bool IsCtrlDel(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Delete && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool IsEditing(const db::Dataset &dataset)
{
    return dataset.State() == db::DataSetState::Edit || dataset.State() == db::DataSetState::Insert;
}

// The field of this dataset that a lookup field's cell writes: its one key field.
db::Field *LookupKeyField(const db::Field &lookup)
{
    const db::Field::LookupDef &def = lookup.Lookup();
    if (def.dataset == nullptr || def.keyFields.contains(QLatin1Char(';'))) return nullptr;
    return lookup.DataSet()->FindField(def.keyFields);
}

// The field a cell writes: its own, or the key behind a lookup field.
db::Field *WrittenField(db::Field &field)
{
    if (field.Kind() == db::FieldKind::Lookup) return LookupKeyField(field);
    return field.Kind() == db::FieldKind::Data ? &field : nullptr;
}

const QString kEllipsis = QStringLiteral("...");

// The width of a button column's button in a cell of the given height.
int ButtonWidth(const QWidget &widget, int height)
{
    return std::max(widget.fontMetrics().horizontalAdvance(kEllipsis) + 8, std::min(height, 20));
}

// A cell's line edit: the keys of its field, as in DBEdit. In a button column the button stays
// beside the text, a child that takes no focus, so that pressing it leaves the editor as it is.
class CellEdit : public QLineEdit {
public:
    CellEdit(db::Field &field, QWidget *parent) : QLineEdit(parent), m_field(field)
    {
        setFrame(false);
        PrepareFieldEditor(*this, field);
    }
    void AddButton(const std::function<void()> &press)
    {
        button = new QToolButton(this);
        button->setText(kEllipsis);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        QObject::connect(button, &QToolButton::clicked, this, press);
    }
    bool filled = false;
    QString shown; // the text it opened with, or last wrote: what the clerk did not change
    QToolButton *button = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!HandleFieldKey(*this, m_field, *event)) QLineEdit::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QLineEdit::resizeEvent(event);
        if (button == nullptr) return;
        const int width = ButtonWidth(*this, height());
        button->setGeometry(this->width() - width, 0, width, height());
        setTextMargins(0, 0, width, 0);
    }

private:
    db::Field &m_field;
};

// A lookup field's cell: a drop-down of its lookup list. Up and Down while the list is closed are
// the grid's, which moves to another row (`rowKey`); they change the choice only in the open list.
class CellLookup : public QComboBox {
public:
    CellLookup(const db::Field &field, QWidget *parent, std::function<void(QKeyEvent &)> rowKey)
        : QComboBox(parent), m_rowKey(std::move(rowKey))
    {
        const db::Field::LookupDef &def = field.Lookup();
        list = new LookupList(def.dataset, def.lookupKeyFields, def.resultField, this);
        SetLookupList(*this, list);
        connect(this, &QComboBox::activated, this, [this] { typed.clear(); });
    }
    LookupList *list;
    bool filled = false;
    int shown = -1; // the item it opened with, or last wrote
    // What the user typed since the cell opened: the first item it begins is chosen, and a text
    // that begins none is refused when the cell is written, never taken as another item.
    QString typed;

    bool TypedMatchesNothing() { return !typed.isEmpty() && ItemBeginning(typed) < 0; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool upDown = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
        if (upDown && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !view()->isVisible()) {
            m_rowKey(*event);
            return;
        }
        const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
        if (plain && !view()->isVisible()) {
            if (event->key() == Qt::Key_Backspace && !typed.isEmpty()) {
                typed.chop(1);
                Choose();
                return;
            }
            const QString text = event->text();
            if (text.size() == 1 && text.at(0).isPrint()) {
                typed += text;
                Choose();
                return;
            }
        }
        if (upDown) typed.clear();
        QComboBox::keyPressEvent(event);
    }

private:
    void Choose()
    {
        if (typed.isEmpty()) return;
        const int row = ItemBeginning(typed);
        if (row >= 0) setCurrentIndex(row);
    }

    int ItemBeginning(const QString &text)
    {
        const auto find = [&] {
            for (int i = 0; i < count(); ++i)
                if (itemText(i).trimmed().startsWith(text.trimmed(), Qt::CaseInsensitive)) return i;
            return -1;
        };
        int row = find();
        while (row < 0 && model()->canFetchMore(QModelIndex())) {
            model()->fetchMore(QModelIndex());
            row = find();
        }
        return row;
    }

    std::function<void(QKeyEvent &)> m_rowKey;
};

// A cell with a pick list: its texts in a drop-down above a text typed with the field's keys
// and mask, as in CellEdit.
class CellPick : public QComboBox {
public:
    CellPick(db::Field &field, const QStringList &texts, QWidget *parent) : QComboBox(parent), m_field(field)
    {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        addItems(texts);
        PrepareFieldEditor(*lineEdit(), field);
    }
    bool filled = false;
    QString shown; // the text it opened with, or last wrote

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!HandleFieldKey(*lineEdit(), m_field, *event)) QComboBox::keyPressEvent(event);
    }

private:
    db::Field &m_field;
};

} // namespace

// The dataset model with column titles of the grid's own, the current row's cells editable
// while the dataset is in Edit or Insert, and the text an editor starts with.
class GridModel : public db::DatasetModel {
public:
    GridModel(db::Dataset *dataset, QObject *parent) : db::DatasetModel(dataset, parent) {}

    QStringList titles;
    QList<QStringList> pickLists;
    QList<bool> buttons;
    bool editable = false;
    const std::function<QIcon(int, int)> *picture = nullptr;     // the grid's CellPicture
    const std::function<bool(int, int)> *cellEditable = nullptr; // the grid's CellEditable

    bool ButtonAt(int column) const { return buttons.value(column); }

    // The texts a cell proposes in its drop-down: none in a button column, whose button takes the
    // drop-down's place.
    QStringList PickListAt(const QModelIndex &index) const
    {
        return ButtonAt(index.column()) ? QStringList() : pickLists.value(index.column());
    }

    db::Field *FieldAt(const QModelIndex &index) const
    {
        return index.isValid() && GetDataset() ? GetDataset()->FindField(FieldNameAt(index.column()))
                                               : nullptr;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles.size() &&
            !titles.at(section).isEmpty())
            return titles.at(section);
        return db::DatasetModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && index.isValid() && picture != nullptr && *picture) {
            const QIcon icon = (*picture)(index.row(), index.column());
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        // In a grid that edits, a cell that cannot be typed looks read-only.
        if (role == Qt::BackgroundRole && editable && index.isValid() && GetDataset() &&
            GetDataset()->Active() && !CanType(index))
            return QApplication::palette().brush(QPalette::Window);
        if (role == Qt::EditRole && index.isValid() && GetDataset() &&
            index.row() == GetDataset()->CurrentRow()) {
            if (const db::Field *field = FieldAt(index)) return field->EditText();
        }
        return db::DatasetModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = db::DatasetModel::flags(index);
        if (CanEdit(index)) flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool CanEdit(const QModelIndex &index) const
    {
        const db::Dataset *dataset = GetDataset();
        if (!editable || !index.isValid() || !dataset || !dataset->Active() || !IsEditing(*dataset))
            return false;
        if (index.row() != dataset->CurrentRow()) return false;
        return CanType(index);
    }

    // The cell's field can be written and the grid's rule lets it be typed, whatever the
    // dataset's state.
    bool CanType(const QModelIndex &index) const
    {
        db::Field *field = FieldAt(index);
        if (field == nullptr) return false;
        // A lookup column with a button is chosen from through the button, whose chooser lists
        // only what the column allows, never through the lookup's whole list.
        if (field->Kind() == db::FieldKind::Lookup && ButtonAt(index.column())) return false;
        const db::Field *written = WrittenField(*field);
        if (written == nullptr || written->Kind() != db::FieldKind::Data || written->ReadOnly()) return false;
        return cellEditable == nullptr || !*cellEditable || (*cellEditable)(index.row(), index.column());
    }
};

// Edits every field type as DBEdit does: the editor starts with the field's edit text, takes
// the field's keys and mask, and writes with the field's own setter; a lookup field's cell
// writes the key of the row chosen. A refused value shows the field's message and sets
// `refused`, so that the grid keeps the editor open. It also draws the current cell's frame and
// the button of a button column.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DBGrid *grid, GridModel *&model, bool &refused)
        : QStyledItemDelegate(grid), m_grid(grid), m_model(model), m_refused(refused)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        db::Field *field = m_model != nullptr ? m_model->FieldAt(index) : nullptr;
        if (field == nullptr) return nullptr;
        if (field->Kind() == db::FieldKind::Lookup) {
            QPointer<DBGrid> grid = m_grid;
            return new CellLookup(*field, parent, [grid](QKeyEvent &key) {
                if (grid == nullptr) return;
                // The grid writes the cell as it leaves it, then moves.
                QKeyEvent move(QEvent::KeyPress, key.key(), key.modifiers());
                grid->setFocus(Qt::OtherFocusReason);
                grid->keyPressEvent(&move);
            });
        }
        if (const QStringList texts = m_model->PickListAt(index); !texts.isEmpty())
            return new CellPick(*field, texts, parent);
        auto *edit = new CellEdit(*field, parent);
        if (m_model->ButtonAt(index.column())) {
            QPointer<DBGrid> grid = m_grid;
            edit->AddButton([grid] {
                if (grid != nullptr) grid->PressButton();
            });
        }
        return edit;
    }

    // Once, when the editor opens: later changes of the row must not overwrite what is typed.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        db::Field *field = m_model != nullptr ? m_model->FieldAt(index) : nullptr;
        if (field == nullptr) return;
        if (auto *edit = dynamic_cast<CellEdit *>(editor)) {
            if (edit->filled) return;
            edit->filled = true;
            edit->setText(index.data(Qt::EditRole).toString());
            edit->shown = edit->text();
            edit->selectAll();
        } else if (auto *box = dynamic_cast<CellLookup *>(editor)) {
            if (box->filled) return;
            box->filled = true;
            const db::Field *key = LookupKeyField(*field);
            ShowLookupKey(*box, box->list, key != nullptr ? key->Value() : QVariant());
            box->shown = box->currentIndex();
        } else if (auto *pick = dynamic_cast<CellPick *>(editor)) {
            if (pick->filled) return;
            pick->filled = true;
            pick->setCurrentIndex(pick->findText(index.data(Qt::EditRole).toString()));
            pick->setEditText(index.data(Qt::EditRole).toString());
            pick->shown = pick->currentText();
            pick->lineEdit()->selectAll();
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        db::Field *field = m_model != nullptr ? m_model->FieldAt(index) : nullptr;
        if (field == nullptr || !m_model->CanEdit(index)) return;
        // An editor the clerk passed over is not written: its text is the value as the edit
        // format rounds it (12,345 shown 12,35), and a write would run the field's change
        // handlers (a markup left empty recomputing the price from 0).
        try {
            if (auto *edit = dynamic_cast<CellEdit *>(editor)) {
                if (edit->text() == edit->shown) return;
                StoreFieldText(*field, edit->text());
                edit->setText(field->EditText());
                edit->shown = edit->text();
            } else if (auto *box = dynamic_cast<CellLookup *>(editor)) {
                if (box->TypedMatchesNothing())
                    throw db::Error(QStringLiteral("'%1' non è un valore valido per il campo '%2'")
                                        .arg(box->typed.trimmed(), field->FieldName()));
                if (box->currentIndex() == box->shown) return;
                if (box->currentIndex() >= 0)
                    LookupKeyField(*field)->SetValue(box->list->KeyAt(box->currentIndex()));
                box->shown = box->currentIndex();
            } else if (auto *pick = dynamic_cast<CellPick *>(editor)) {
                if (pick->currentText() == pick->shown) return;
                StoreFieldText(*field, pick->currentText());
                pick->shown = pick->currentText();
            }
        } catch (const db::Abort &) {
            m_refused = true; // a rule that told the user already, or meant no message
        } catch (const std::exception &error) {
            m_refused = true;
            ShowError(RefusalNamed(
                error, *field,
                m_model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString().trimmed()));
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool frame = m_grid->m_options.editing && m_grid->IsCurrentCell(index);
        const bool button = m_grid->HasButton(index);
        if (!frame && !button) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        const QRect buttonRect = m_grid->ButtonRect(index);
        if (button) cell.rect.setRight(buttonRect.left() - 1);
        if (frame) {
            // The current cell stands out of its highlighted row: plain, framed in the highlight.
            cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
        }
        QStyledItemDelegate::paint(painter, cell, index);
        if (frame) {
            painter->save();
            QPen pen(option.palette.color(QPalette::Highlight), 2);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
            painter->restore();
        }
        if (button) {
            QStyleOptionButton look;
            look.initFrom(m_grid);
            look.rect = buttonRect;
            look.text = kEllipsis;
            look.state =
                QStyle::State_Enabled | (m_grid->m_buttonDown ? QStyle::State_Sunken : QStyle::State_Raised);
            m_grid->style()->drawControl(QStyle::CE_PushButton, &look, painter, m_grid);
        }
    }

    // Ctrl+Enter in a button column's editor presses the button instead of writing the cell;
    // so does Enter where the column or the grid takes it (DBGrid::EnterKey).
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && LeavesCell(*static_cast<QKeyEvent *>(event)) &&
            RefusesIncomplete(dynamic_cast<CellEdit *>(object)))
            return true;
        if (event->type() == QEvent::KeyPress && m_grid->EnterKey(*static_cast<QKeyEvent *>(event)))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static bool LeavesCell(const QKeyEvent &key)
    {
        return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Return ||
               key.key() == Qt::Key_Enter;
    }

    // Qt keeps a masked cell typed only in part (a time "12:__") open on Tab and says nothing: the
    // column is named and the text selected to be completed.
    bool RefusesIncomplete(CellEdit *cell) const
    {
        if (cell == nullptr || cell->inputMask().isEmpty() || cell->hasAcceptableInput()) return false;
        const QString shown = cell->displayText();
        if (std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); })) return false;
        const int column = m_grid->currentIndex().column();
        const QString title =
            m_model != nullptr
                ? m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().trimmed()
                : QString();
        MessageDlg(
            QStringLiteral("'%1' non è un valore completo per il campo '%2'").arg(shown.trimmed(), title),
            DialogType::Warning, mbOk);
        cell->setFocus();
        cell->selectAll();
        return true;
    }

    DBGrid *m_grid;
    GridModel *&m_model;
    bool &m_refused;
};

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new GridDelegate(this, m_model, m_refused));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_options.editing && m_options.doubleClickChooses) Q_EMIT Chosen();
    });
}

DBGrid::~DBGrid()
{
    if (m_dataset != nullptr) m_dataset->RemovePendingWriter(this);
}

db::Dataset *DBGrid::DataSet() const
{
    return m_dataset;
}

void DBGrid::SetDataset(db::Dataset *dataset)
{
    if (m_dataset == dataset) return;
    if (m_dataset != nullptr) m_dataset->RemovePendingWriter(this);
    m_dataset = dataset;
    GridModel *old = m_model;
    m_model = nullptr;
    if (dataset != nullptr) {
        m_model = new GridModel(dataset, this);
        m_model->editable = m_options.editing;
        m_model->picture = &CellPicture;
        m_model->cellEditable = &CellEditable;
        connect(m_model, &db::DatasetModel::CurrentRowChanged, this, [this] { ShowCurrentRow(); });
        // A cell still being typed is written before the record is posted.
        dataset->AddPendingWriter(this, [this] { return WriteOpenEditor(); });
    }
    setModel(m_model);
    delete old;
    if (m_model != nullptr) {
        // After the view's own handler, which puts the columns back to their default width.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            FetchFirstRows();
            SizeColumns();
        });
    }
    SetColumns(m_columns);
}

void DBGrid::SetColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    if (m_model == nullptr) return;
    QStringList fields, titles;
    QList<QStringList> pickLists;
    QList<bool> buttons;
    for (const GridColumn &column : columns) {
        fields << column.field;
        titles << column.title;
        pickLists << column.pickList;
        buttons << column.button;
    }
    m_model->titles = titles;
    m_model->pickLists = pickLists;
    m_model->buttons = buttons;
    m_model->SetColumns(fields);
    ShowCurrentRow();
}

void DBGrid::SetOptions(const GridOptions &options)
{
    m_options = options;
    setEditTriggers(options.editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    setSelectionMode(options.multiSelect ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
    if (m_model != nullptr) m_model->editable = options.editing;
}

void DBGrid::SetEditable(bool on)
{
    GridOptions options = m_options;
    options.editing = on;
    SetOptions(options);
}

QList<db::Bookmark> DBGrid::SelectedBookmarks()
{
    QList<db::Bookmark> bookmarks;
    if (m_dataset == nullptr || !m_dataset->Active() || m_dataset->IsEmpty()) return bookmarks;
    QList<int> rows;
    if (selectionModel() != nullptr) {
        for (const QModelIndex &index : selectionModel()->selectedRows())
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    // A record being edited cannot be left to read the others.
    if (rows.isEmpty() || IsEditing(*m_dataset)) return {m_dataset->GetBookmark()};
    const db::Bookmark current = m_dataset->GetBookmark();
    m_dataset->DisableControls();
    try {
        for (int row : std::as_const(rows)) {
            m_dataset->SetCurrentRow(row);
            bookmarks << m_dataset->GetBookmark();
        }
        m_dataset->GotoBookmark(current);
    } catch (...) {
        m_dataset->EnableControls();
        throw;
    }
    m_dataset->EnableControls();
    return bookmarks;
}

void DBGrid::ShowCurrentRow()
{
    if (m_dataset == nullptr || !m_dataset->Active() || m_model == nullptr) return;
    const int row = m_dataset->CurrentRow();
    if (row < 0 || row >= m_model->rowCount()) return;
    if (currentIndex().row() == row) return;
    m_following = true;
    const int column = std::max(currentIndex().column(), 0);
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || m_dataset == nullptr || !current.isValid() || !m_dataset->Active()) return;
    if (current.row() == m_dataset->CurrentRow()) {
        if (previous.isValid() && previous.row() == current.row() && previous.column() != current.column())
            Q_EMIT ColumnLeft(previous.column());
        return;
    }
    bool moved = false;
    if (!m_refused) {
        try {
            if (!BeforeMove || BeforeMove()) {
                m_model->SelectRow(current.row());
                moved = true;
            }
        } catch (const db::Abort &) {
        } catch (const std::exception &error) {
            ShowError(error);
        }
    }
    if (!moved || current.row() != m_dataset->CurrentRow()) {
        // Back to the dataset's row, once the view has finished its own move.
        QMetaObject::invokeMethod(
            this, [this] { ShowCurrentRow(); }, Qt::QueuedConnection);
        return;
    }
    Q_EMIT RowEntered(current.row());
}

bool DBGrid::IsCurrentCell(const QModelIndex &index) const
{
    return index.isValid() && index == currentIndex() && m_dataset != nullptr && m_dataset->Active() &&
           index.row() == m_dataset->CurrentRow();
}

bool DBGrid::HasButton(const QModelIndex &index) const
{
    return IsCurrentCell(index) && m_model != nullptr && m_model->ButtonAt(index.column());
}

QRect DBGrid::ButtonRect(const QModelIndex &index) const
{
    const QRect cell = visualRect(index);
    const int width = std::min(ButtonWidth(*this, cell.height()), cell.width());
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

void DBGrid::PressButton()
{
    const QModelIndex index = currentIndex();
    if (!HasButton(index)) return;
    if (m_columns.value(index.column()).buttonWritesText && !WriteOpenEditor()) return;
    QString text = index.data(Qt::EditRole).toString();
    if (QWidget *editor = indexWidget(index);
        editor != nullptr && state() == QAbstractItemView::EditingState) {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            text = edit->text();
        else if (auto *box = qobject_cast<QComboBox *>(editor))
            text = box->currentText();
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    Q_EMIT ButtonClicked(m_dataset->CurrentRow(), index.column(), text);
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && HasButton(index) &&
        ButtonRect(index).contains(event->position().toPoint())) {
        m_buttonDown = true;
        viewport()->update(visualRect(index));
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_buttonDown) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    m_buttonDown = false;
    const QModelIndex index = currentIndex();
    viewport()->update(visualRect(index));
    event->accept();
    if (HasButton(index) && ButtonRect(index).contains(event->position().toPoint())) PressButton();
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && HasButton(index) &&
        (m_options.doubleClickButton || ButtonRect(index).contains(event->position().toPoint()))) {
        // A double click on the button is two clicks on it, and the first one pressed it.
        if (m_options.doubleClickButton && !ButtonRect(index).contains(event->position().toPoint()))
            PressButton();
        event->accept();
        return;
    }
    // A list is chosen from with the mouse: a double click on its cell starts the edit, as
    // typing does, so that the view opens its editor. The press before it made the cell current.
    if (event->button() == Qt::LeftButton && index.isValid() && index == currentIndex() &&
        m_options.editing && m_options.autoEdit && m_dataset != nullptr && m_dataset->Active() &&
        !m_dataset->IsEmpty() && !Editing() && HasList(index) && m_model->CanType(index) &&
        !RunStep(StartEdit, [](db::Dataset &dataset) { dataset.Edit(); })) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// An editing grid never moves to another row because a letter was typed on a cell that cannot
// be typed.
void DBGrid::keyboardSearch(const QString &search)
{
    if (!m_options.editing) QTableView::keyboardSearch(search);
}

void DBGrid::commitData(QWidget *editor)
{
    // Showing a refusal takes the focus from the editor, which would commit it once more.
    if (m_committing) return;
    m_committing = true;
    m_refused = false;
    QTableView::commitData(editor);
    m_committing = false;
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_refused && hint != QAbstractItemDelegate::RevertModelCache) {
        // The refused text stays for the user to correct.
        QTimer::singleShot(0, editor, [editor] {
            if (editor->isVisible()) editor->setFocus();
        });
        return;
    }
    m_refused = false;
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && TabIsTheWindows(next)) {
        // Tab typed in the cell, written already: the window's rule moves on.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        OwnTab(next);
        return;
    }
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && TabTakesKey(next)) {
        // Tab typed in the cell: written already, the grid's own Tab rule moves on.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        TabMove(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void DBGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // A row given up (a new line dropped after its search found nothing) takes its open cell with
    // it unwritten: the view would write the text into the row it moves to, and a refused text
    // would keep its editor open there, on another row.
    const QModelIndex current = currentIndex();
    QWidget *editor = indexWidget(current);
    if (editor != nullptr && state() == QAbstractItemView::EditingState && current.row() >= start &&
        current.row() <= end) {
        const bool hadKeys = editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget());
        m_refused = false;
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (hadKeys) setFocus(Qt::OtherFocusReason);
    }
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

QVariant DBGrid::ValueAt(int row, const QString &field) const
{
    if (m_dataset == nullptr || !m_dataset->Active()) return {};
    const db::Field *f = m_dataset->FindField(field);
    return f != nullptr ? m_dataset->ValueAt(row, f->Index()) : QVariant();
}

void DBGrid::SetTabNeighbours(QWidget *previous, QWidget *next)
{
    m_tabPrevious = previous;
    m_tabNext = next;
}

bool DBGrid::TabLeaves() const
{
    // A grid that only shows rows has no cell to type: walking its cells would keep the keyboard
    // in it, and in a grid of selected rows each step would change the selection.
    return m_options.tab == GridOptions::Tab::Leave || !m_options.editing;
}

bool DBGrid::TabIsTheWindows(bool forward) const
{
    return TabIsOwn && OwnTab && TabIsOwn(forward);
}

bool DBGrid::TabTakesKey(bool forward) const
{
    if (TabLeaves()) return true;
    switch (m_options.tab) {
    case GridOptions::Tab::Leave:
        return true;
    case GridOptions::Tab::Rows:
        return forward && m_model != nullptr && currentIndex().isValid() &&
               currentIndex().column() == m_model->columnCount() - 1;
    case GridOptions::Tab::Cells:
        break;
    }
    return false;
}

void DBGrid::TabMove(bool forward)
{
    // A refused value keeps the cell for the user to correct.
    if (!WriteOpenEditor()) return;
    if (TabLeaves()) {
        QWidget *neighbour = forward ? m_tabNext : m_tabPrevious;
        if (neighbour != nullptr && neighbour->isVisible() && neighbour->isEnabled()) {
            neighbour->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        // The window's focus chain from the grid (not from the closed cell editor), not the cells.
        setFocus(Qt::TabFocusReason);
        QWidget::focusNextPrevChild(forward);
        return;
    }
    setCurrentIndex(m_model->index(currentIndex().row(), 0));
    // Down from there: the next row, or a new one past the last.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    keyPressEvent(&down);
}

bool DBGrid::EnterPressesButton() const
{
    return HasButton(currentIndex()) && m_columns.value(currentIndex().column()).enterPresses;
}

// Enter in the grid or in its open cell editor, for the button of a button column and for a grid
// that chooses on Enter; true when the key was taken.
bool DBGrid::EnterKey(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && HasButton(currentIndex())) {
        PressButton();
        return true;
    }
    if (modifiers != Qt::NoModifier) return false;
    if (EnterPressesButton()) {
        PressButton();
        return true;
    }
    if (!m_options.editing || !m_options.enterChooses) return false;
    if (WriteOpenEditor()) Q_EMIT Chosen();
    return true;
}

bool DBGrid::WriteOpenEditor()
{
    QWidget *editor = indexWidget(currentIndex());
    if (editor == nullptr || state() != QAbstractItemView::EditingState) return true;
    commitData(editor);
    if (m_refused) return false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Each column as wide as its field's display width or its title, whichever is wider.
void DBGrid::SizeColumns()
{
    if (m_model == nullptr || m_dataset == nullptr || !m_dataset->Active()) return;
    const QFontMetrics metrics(font());
    const QFontMetrics titles(horizontalHeader()->font());
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const db::Field *field = m_dataset->FindField(m_model->FieldNameAt(column));
        int chars = field != nullptr ? field->DisplayWidth() : 10;
        if (field != nullptr && field->IsNumeric() && field->DataType() != db::FieldType::Float &&
            field->DataType() != db::FieldType::Currency)
            chars = 6; // codes and day counts
        // Numbers and dates are digits, wider than the font's average character.
        const bool digits =
            field != nullptr &&
            (field->IsNumeric() || field->DataType() == db::FieldType::Date ||
             field->DataType() == db::FieldType::DateTime || field->DataType() == db::FieldType::Time);
        const int charWidth =
            digits ? metrics.horizontalAdvance(QLatin1Char('0')) : metrics.averageCharWidth();
        const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        setColumnWidth(column, std::max(charWidth * chars, titles.horizontalAdvance(title)) + 16);
    }
}

int DBGrid::WidthForColumns() const
{
    const QHeaderView *righe = verticalHeader();
    const int intestazione = righe->isHidden() ? 0 : std::max(righe->width(), righe->sizeHint().width());
    return horizontalHeader()->length() + intestazione + 2 * frameWidth() +
           verticalScrollBar()->sizeHint().width();
}

// The dataset reads its rows as they are needed; a grid that was hidden when the rows were
// reset has not asked for more yet.
void DBGrid::FetchFirstRows()
{
    if (m_model != nullptr && m_model->canFetchMore({})) m_model->fetchMore({});
}

void DBGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    FetchFirstRows();
    ShowCurrentRow();
}

// Esc on a new row nobody typed into takes the row away, as if it had never been asked for; a
// row with typed values is left for "Annulla" or the navigator's cancel.
bool DBGrid::CancelsEmptyRow(const QKeyEvent &event) const
{
    return event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier && m_options.editing &&
           m_dataset != nullptr && m_dataset->Active() && m_dataset->State() == db::DataSetState::Insert &&
           !m_dataset->Modified();
}

bool DBGrid::event(QEvent *event)
{
    // Before a shortcut or the window's own Esc (closing it) takes the key.
    if (event->type() == QEvent::ShortcutOverride && state() != QAbstractItemView::EditingState &&
        (CancelsEmptyRow(*static_cast<QKeyEvent *>(event)) ||
         (IsCtrlDel(*static_cast<QKeyEvent *>(event)) && OwnsCtrlDel()))) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

// Whether a cell offers a list to choose from: a lookup field's or a pick list.
bool DBGrid::HasList(const QModelIndex &index) const
{
    const db::Field *field = m_model != nullptr ? m_model->FieldAt(index) : nullptr;
    return field != nullptr &&
           (field->Kind() == db::FieldKind::Lookup || !m_model->PickListAt(index).isEmpty());
}

// F2 opens the current cell's editor and Alt+Down its list or its button, as the mouse does,
// also on a row that is not in edit yet when typing would start the edit; true when the key was
// taken.
bool DBGrid::OpenCellKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool f2 = event.key() == Qt::Key_F2 && modifiers == Qt::NoModifier;
    const bool drop = event.key() == Qt::Key_Down && modifiers == Qt::AltModifier;
    const QModelIndex index = currentIndex();
    if ((!f2 && !drop) || !index.isValid() || index.row() != m_dataset->CurrentRow()) return false;
    if (drop && HasButton(index)) {
        PressButton();
        return true;
    }
    if (drop && !HasList(index)) return false;
    if (!Editing()) {
        if (!m_options.autoEdit || m_dataset->IsEmpty() || !m_model->CanType(index)) return false;
        if (!RunStep(StartEdit, [](db::Dataset &dataset) { dataset.Edit(); })) return true;
    }
    if (!m_model->CanEdit(index)) return false;
    edit(index);
    if (auto *box = qobject_cast<QComboBox *>(indexWidget(index)); box != nullptr && drop) box->showPopup();
    return true;
}

bool DBGrid::Editing() const
{
    return m_dataset != nullptr && m_dataset->Active() && IsEditing(*m_dataset);
}

bool DBGrid::RunStep(const std::function<bool()> &step, void (*fallback)(db::Dataset &))
{
    try {
        if (step) return step();
        fallback(*m_dataset);
        return true;
    } catch (const db::Abort &) {
    } catch (const std::exception &error) {
        ShowError(error);
    }
    return false;
}

bool DBGrid::AtLastRow() const
{
    return m_model != nullptr && currentIndex().row() == m_model->rowCount() - 1 &&
           !m_dataset->CanFetchMore();
}

// The record being edited is written first; an appended record nobody typed into yet is kept.
bool DBGrid::AppendRow()
{
    if (m_dataset->State() == db::DataSetState::Insert && !m_dataset->Modified()) return false;
    if (!WriteOpenEditor()) return false;
    if (Editing() && !RunStep({}, [](db::Dataset &dataset) { dataset.Post(); })) return false;
    if (!RunStep(StartAppend, [](db::Dataset &dataset) { dataset.Append(); })) return false;
    EnterFirstCell();
    return true;
}

void DBGrid::EnterFirstCell()
{
    if (m_model == nullptr || !m_options.editing || !Editing()) return;
    const int row = m_dataset->CurrentRow();
    if (row < 0 || row >= m_model->rowCount()) return;
    setFocus(Qt::OtherFocusReason);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QModelIndex index = m_model->index(row, column);
        // A button column is entered through its chooser even where its cell takes no typing.
        if (isColumnHidden(column) || !(m_model->ButtonAt(column) || m_model->CanEdit(index))) continue;
        // The row is the dataset's own: nothing to move to, and no column of it was left.
        m_following = true;
        setCurrentIndex(index);
        m_following = false;
        scrollTo(index);
        return;
    }
}

bool DBGrid::Deletable() const
{
    return m_options.editing && m_dataset->CanModify() && !m_dataset->IsEmpty() &&
           (!CanDelete || CanDelete());
}

namespace {

// The record buttons of the window over the same dataset: deleting goes through them, with the
// checks their window gives them.
DBNavigator *NavigatorOf(const QWidget &grid, const db::Dataset *dataset)
{
    for (DBNavigator *navigator : grid.window()->findChildren<DBNavigator *>())
        if (navigator->DataSet() == dataset && navigator->window() == grid.window()) return navigator;
    return nullptr;
}

} // namespace

// Whether Ctrl+Del is the grid's own: a window's command on the same keys (a record form's
// "Elimina", which deletes the record the grid's rows belong to) must not take it from the rows.
// A command of the grid itself keeps it.
bool DBGrid::OwnsCtrlDel() const
{
    if (!m_options.editing || m_dataset == nullptr || !m_dataset->Active()) return false;
    const QKeySequence keys(Qt::CTRL | Qt::Key_Delete);
    for (const QAction *action : actions())
        if (action->isEnabled() && action->shortcuts().contains(keys)) return false;
    return true;
}

// Ctrl+Del on a row not being typed; true when the key was taken.
bool DBGrid::DeleteKey(const QKeyEvent &event)
{
    if (!IsCtrlDel(event)) return false;
    if (!Deletable()) {
        QApplication::beep();
        return true;
    }
    if (DBNavigator *navigator = NavigatorOf(*this, m_dataset);
        navigator != nullptr && navigator->CanRun(NavButton::Delete)) {
        const QPointer<DBGrid> alive = this;
        navigator->BtnClick(NavButton::Delete);
        if (alive != nullptr) setFocus(Qt::OtherFocusReason);
        return true;
    }
    const QPointer<DBGrid> alive = this;
    if (MessageDlg(QStringLiteral("Eliminare il record?"), DialogType::Confirmation, mbYesNo) != mrYes) {
        if (alive != nullptr) setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (alive == nullptr || m_dataset == nullptr || !m_dataset->Active()) return true;
    // What was typed into the row goes with it; a new row is only given up.
    RunStep({}, [](db::Dataset &dataset) { dataset.Delete(); });
    if (alive != nullptr) setFocus(Qt::OtherFocusReason);
    return true;
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    const bool editorOpen = state() == QAbstractItemView::EditingState;
    const bool usable = m_dataset != nullptr && m_dataset->Active();
    if (usable && !editorOpen && DeleteKey(*event)) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A button column takes Enter in a list as in an editing grid; a list's other cells choose.
    if (usable && EnterKey(*event)) {
        event->accept();
        return;
    }
    if (enter && !editorOpen && !m_options.editing) {
        Q_EMIT Chosen();
        event->accept();
        return;
    }
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        if (TabIsTheWindows(forward)) {
            if (WriteOpenEditor()) OwnTab(forward);
            event->accept();
            return;
        }
        if (TabTakesKey(forward)) {
            TabMove(forward);
            event->accept();
            return;
        }
    }
    if (usable && m_options.appending && event->modifiers() == Qt::NoModifier) {
        const bool pastEnd = event->key() == Qt::Key_Down && AtLastRow();
        if (event->key() == Qt::Key_Insert || pastEnd) {
            AppendRow();
            event->accept();
            return;
        }
    }
    if (usable && !editorOpen && CancelsEmptyRow(*event)) {
        RunStep({}, [](db::Dataset &dataset) { dataset.Cancel(); });
        event->accept();
        return;
    }
    if (usable && !editorOpen && m_options.editing && OpenCellKey(*event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (usable && typing && !editorOpen && m_options.editing && m_options.autoEdit && !Editing() &&
        m_dataset->IsEmpty() && m_options.appending) {
        // An empty table has no row to type on: the first key starts one, as Ins would.
        if (!RunStep(StartAppend, [](db::Dataset &dataset) { dataset.Append(); })) {
            event->accept();
            return;
        }
        EnterFirstCell();
    } else if (usable && typing && !editorOpen && m_options.editing && m_options.autoEdit && !Editing() &&
               !m_dataset->IsEmpty() && m_model->CanType(currentIndex())) {
        if (!RunStep(StartEdit, [](db::Dataset &dataset) { dataset.Edit(); })) {
            event->accept();
            return;
        }
    }
    if (usable && typing && !editorOpen && m_options.editing && currentIndex().isValid() &&
        !m_model->CanEdit(currentIndex())) {
        // The cell takes no typing (it looks read-only): the key is answered, not dropped unseen.
        QApplication::beep();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace ui
