/*
 * Warns that a field needs a value and takes the user to where it is entered. The search covers
 * the caller's dataset, or else those in edit or insert state, and tries for each a control with a
 * caption, then a grid column, then an uncaptioned control under the field's display label. The
 * first dataset that yields a name ends it: the warning is shown, pages are switched and the focus
 * moves. Column substitutions are read from a property of the grid, so they must be registered
 * before the search.
 */
#include "platform/ui/MissingField.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QVariantMap>

namespace ui {

namespace {

const char kStandsFor[] = "v2kStandsFor";

bool BeingEdited(const db::Dataset &dataset)
{
    return dataset.State() == db::DataSetState::Edit || dataset.State() == db::DataSetState::Insert;
}

// The column of `grid` that shows `fieldName`: its own, a lookup field keyed on it, or a column
// standing for it; -1 when none does.
int ColumnOf(const DBGrid &grid, const QString &fieldName)
{
    const auto *model = qobject_cast<const db::DatasetModel *>(grid.model());
    const db::Dataset *dataset = grid.DataSet();
    if (model == nullptr || dataset == nullptr) return -1;
    const QVariantMap standing = grid.property(kStandsFor).toMap();
    // An exact match returns at once, while an indirect one is only remembered, the first winning.
    // With a lookup keyed on the field in column 0 and the field itself in column 2, this becomes
    // 0 but the result is 2.
    int through = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString shown = model->FieldNameAt(c);
        if (shown.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
        if (through >= 0) continue;
        if (standing.value(shown.toUpper()).toString().compare(fieldName, Qt::CaseInsensitive) == 0) {
            through = c;
            continue;
        }
        const db::Field *field = dataset->FindField(shown);
        if (field != nullptr && field->Kind() == db::FieldKind::Lookup &&
            field->Lookup().keyFields.compare(fieldName, Qt::CaseInsensitive) == 0)
            through = c;
    }
    return through;
}

// The datasets being edited whose fields the controls and grids inside `within` show.
QList<db::Dataset *> EditedDatasets(const QWidget &within)
{
    QList<db::Dataset *> found;
    // Keeps the order of discovery, which decides the dataset ShowMissingField tries first; a
    // dataset shown by several controls enters once.
    auto add = [&found](const db::Field *field) {
        db::Dataset *dataset = field != nullptr ? field->DataSet() : nullptr;
        if (dataset != nullptr && BeingEdited(*dataset) && !found.contains(dataset)) found << dataset;
    };
    for (const DBEdit *w : within.findChildren<DBEdit *>())
        add(w->GetField());
    for (const DBComboBox *w : within.findChildren<DBComboBox *>())
        add(w->GetField());
    for (const DBCodeField *w : within.findChildren<DBCodeField *>())
        add(w->GetField());
    for (const DBMemo *w : within.findChildren<DBMemo *>())
        add(w->GetField());
    for (const DBCheckBox *w : within.findChildren<DBCheckBox *>())
        add(w->GetField());
    for (const DBGrid *grid : within.findChildren<DBGrid *>()) {
        db::Dataset *dataset = grid->DataSet();
        if (dataset != nullptr && BeingEdited(*dataset) && !found.contains(dataset)) found << dataset;
    }
    return found;
}

// The field may sit on a page or panel not shown.
void BringForward(const QWidget &within, QWidget &control)
{
    for (QWidget *w = control.parentWidget(); w != nullptr && w != &within; w = w->parentWidget()) {
        auto *pages = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (pages == nullptr) continue;
        // A tab widget keeps its pages in an inner stacked widget, and switching through the tab
        // widget moves the tab bar too. The climb then goes on, so outer pages holding this one
        // are switched as well.
        if (auto *tabs = qobject_cast<QTabWidget *>(pages->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            pages->setCurrentWidget(w);
    }
}

} // namespace

void ColumnStandsFor(DBGrid &grid, const QString &column, const QString &field)
{
    // This is a copy, hence the write back below. Keys are upper case because ColumnOf looks them
    // up that way; registering a column again replaces its field.
    QVariantMap standing = grid.property(kStandsFor).toMap();
    standing.insert(column.toUpper(), field);
    grid.setProperty(kStandsFor, standing);
}

bool ShowMissingField(QWidget &within, const QString &fieldName, db::Dataset *dataset)
{
    // An empty name would equal the empty string ColumnOf gets for a column with no substitution,
    // and so match a wrong column.
    if (fieldName.isEmpty()) return false;
    const QList<db::Dataset *> datasets =
        dataset != nullptr ? QList<db::Dataset *>{dataset} : EditedDatasets(within);
    for (db::Dataset *owner : datasets) {
        QWidget *control = BoundControl(within, *owner, fieldName);
        QString name = control != nullptr ? CaptionOf(*control) : QString();
        DBGrid *grid = nullptr;
        int column = -1;
        if (name.isEmpty()) {
            for (DBGrid *g : within.findChildren<DBGrid *>()) {
                if (g->DataSet() != owner || (column = ColumnOf(*g, fieldName)) < 0) continue;
                grid = g;
                name = g->model()->headerData(column, Qt::Horizontal).toString();
                break;
            }
        }
        if (name.isEmpty() && control != nullptr)
            if (const db::Field *field = owner->FindField(fieldName)) name = field->DisplayLabel();
        if (name.isEmpty()) continue;
        MessageDlg(QStringLiteral("Il campo '%1' deve avere un valore.").arg(name), DialogType::Warning,
                   mbOk);
        // A name is found only along with a control or a grid, so the target is not null here.
        QWidget *target = grid != nullptr ? static_cast<QWidget *>(grid) : control;
        BringForward(within, *target);
        if (grid != nullptr) {
            // Without a current cell the row is -1, which becomes 0, the first row.
            const int row = std::max(grid->currentIndex().row(), 0);
            grid->setCurrentIndex(grid->model()->index(row, column));
        }
        if (target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

} // namespace ui
