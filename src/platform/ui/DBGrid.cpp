#include "platform/ui/DBGrid.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/Dialogs.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace masterdata {

// The dataset model with column titles of the grid's own and, when asked, the current row's
// cells editable while the dataset is in Edit or Insert.
class GridModel : public db::DatasetModel {
public:
    GridModel(db::Dataset *dataset, QObject *parent) : db::DatasetModel(dataset, parent) {}

    QStringList titles;
    bool editable = false;
    bool lastWriteOk = true;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles.size() &&
            !titles.at(section).isEmpty())
            return titles.at(section);
        return db::DatasetModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = db::DatasetModel::flags(index);
        if (CanEdit(index)) flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !CanEdit(index)) return false;
        db::Field *field = GetDataset()->FindField(FieldNameAt(index.column()));
        if (field == nullptr) return false;
        try {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                field->Clear();
            else
                field->SetAsString(text);
        } catch (const ui::ScriptError &) {
            throw;
        } catch (const std::exception &error) {
            lastWriteOk = false;
            ui::ShowError(error);
            return false;
        }
        lastWriteOk = true;
        return true;
    }

private:
    bool CanEdit(const QModelIndex &index) const
    {
        const db::Dataset *dataset = GetDataset();
        if (!editable || !index.isValid() || !dataset->Active()) return false;
        if (dataset->State() != db::DataSetState::Edit && dataset->State() != db::DataSetState::Insert)
            return false;
        if (index.row() != dataset->CurrentRow()) return false;
        const db::Field *field = dataset->FindField(FieldNameAt(index.column()));
        return field != nullptr && field->Kind() == db::FieldKind::Data && !field->ReadOnly();
    }
};

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_editable) Q_EMIT Chosen();
    });
}

DBGrid::~DBGrid()
{
    if (m_dataset != nullptr) m_dataset->RemovePendingWriter(this);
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
        m_model->editable = m_editable;
        connect(m_model, &db::DatasetModel::CurrentRowChanged, this, [this] { ShowCurrentRow(); });
        // A cell still being typed is written before the record is posted.
        dataset->AddPendingWriter(this, [this] {
            QWidget *editor = indexWidget(currentIndex());
            if (editor == nullptr || state() != QAbstractItemView::EditingState) return true;
            m_model->lastWriteOk = true;
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            return m_model->lastWriteOk;
        });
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
    for (const GridColumn &column : columns) {
        fields << column.field;
        titles << column.title;
    }
    m_model->titles = titles;
    m_model->SetColumns(fields);
    ShowCurrentRow();
}

void DBGrid::SetEditable(bool on)
{
    m_editable = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    if (m_model != nullptr) m_model->editable = on;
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
    if (current.row() == m_dataset->CurrentRow()) return;
    bool moved = false;
    try {
        if (!BeforeMove || BeforeMove()) {
            m_model->SelectRow(current.row());
            moved = true;
        }
    } catch (const ui::ScriptError &) {
        throw;
    } catch (const db::Abort &) {
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
    if (!moved || current.row() != m_dataset->CurrentRow()) {
        // Back to the dataset's row, once the view has finished its own move.
        QMetaObject::invokeMethod(
            this, [this] { ShowCurrentRow(); }, Qt::QueuedConnection);
    }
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
        const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        setColumnWidth(column,
                       std::max(metrics.averageCharWidth() * chars, titles.horizontalAdvance(title)) + 16);
    }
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

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != QAbstractItemView::EditingState && !m_editable) {
        Q_EMIT Chosen();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace masterdata
