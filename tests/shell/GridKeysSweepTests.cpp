// The keys of every editable grid of the commands' windows on the company in use (and of the
// document lines and the repair card's parts, which those windows open empty):
// - a value the cell refuses, typed on a cell not in edit, then at once F10 or the Alt+letter of a
//   button of the window: the refusal comes once, nothing acts, the keys are back in the cell;
// - an unknown code typed on a new row that opens a picker, the picker left by Esc or its close
//   box: the keys are back in that row's cell, or on the grid with no cell open when the row was
//   dropped, never in another row's cell;
// - Ctrl+Del on a row at rest: No keeps the row, Yes removes it (or hides it) and the table read
//   back agrees, or the refusal is told; a grid whose rows cannot go asks nothing.

#include "GridColumns.h"
#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/CloseBox.h"
#include "support/Registrations.h"

#include "app/Dati.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"
#include "service/FSchede.h"
#include "shell/Main.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace {

using test::NumberFieldOf;
using test::Title;
using test::WholeColumn;

db::Dataset *DatasetOf(const QAbstractItemView &view)
{
    auto *grid = qobject_cast<const ui::DBGrid *>(&view);
    return grid != nullptr ? grid->DataSet() : nullptr;
}

bool InEdit(const QAbstractItemView &view)
{
    const db::Dataset *dataset = DatasetOf(view);
    return dataset != nullptr &&
           (dataset->State() == db::DataSetState::Edit || dataset->State() == db::DataSetState::Insert);
}

// A grid whose rows the user types: a dataset grid that edits, or a table of items that can.
bool Editable(const QAbstractItemView &view)
{
    if (auto *grid = qobject_cast<const ui::DBGrid *>(&view)) return grid->Options().editing;
    return qobject_cast<const QTableWidget *>(&view) != nullptr &&
           view.editTriggers() != QAbstractItemView::NoEditTriggers;
}

// The open cell editor the keys are in, null when the keys are not in one of the grid's cells.
QLineEdit *CellEditor(const QAbstractItemView &grid)
{
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    return editor != nullptr && grid.isAncestorOf(editor) ? editor : nullptr;
}

// Moves to the cell by Right and Left from the column before it; false when the keys never get there.
bool MoveTo(QAbstractItemView &grid, int row, int column)
{
    grid.setFocus(Qt::TabFocusReason);
    if (grid.currentIndex().row() != row || grid.currentIndex().column() != column)
        grid.setCurrentIndex(grid.model()->index(row, std::max(0, column - 1)));
    QApplication::processEvents();
    for (int step = 0; step < grid.model()->columnCount() && grid.currentIndex().isValid(); ++step) {
        const int at = grid.currentIndex().column();
        if (at == column) break;
        QTest::keyClick(&grid, at < column ? Qt::Key_Right : Qt::Key_Left);
        QApplication::processEvents();
    }
    return grid.currentIndex().row() == row && grid.currentIndex().column() == column;
}

// Leaves the cell by Esc on its editor, and gives up the row the keys put in edit.
void Escape(QAbstractItemView &grid)
{
    const QPointer<QAbstractItemView> alive = &grid;
    if (QWidget *editor = CellEditor(grid)) {
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }
    if (!alive.isNull() && InEdit(*alive)) {
        DatasetOf(*alive)->Cancel();
        QApplication::processEvents();
    }
}

// The keys of the window's buttons that may post, confirm or register: their Alt+letters (not
// those that leave or cancel), and F10.
QList<QPair<QString, QKeyCombination>> PostingKeys(QWidget &window)
{
    QList<QPair<QString, QKeyCombination>> keys;
    const QKeySequence f10(Qt::Key_F10);
    const auto bound = [&] {
        for (QAction *action : window.findChildren<QAction *>())
            if (action->shortcuts().contains(f10)) return true;
        for (QWidget *widget : window.findChildren<QWidget *>())
            for (QAction *action : widget->actions())
                if (action->shortcuts().contains(f10)) return true;
        for (QShortcut *shortcut : window.findChildren<QShortcut *>())
            if (shortcut->key() == f10) return true;
        return false;
    };
    if (bound()) keys << qMakePair(QStringLiteral("F10"), QKeyCombination(Qt::Key_F10));
    static const QStringList leaving = {QStringLiteral("esci"), QStringLiteral("annulla"),
                                        QStringLiteral("chiudi"), QStringLiteral("ritorna")};
    QList<QChar> letters;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || !button->isEnabled() || button->window() != &window) continue;
        // The window's cancel button (Esc) leaves whatever is typed.
        if (button->property(ui::kCancelButtonProperty).toBool()) continue;
        const QString text = button->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size() || text.at(amp + 1) == QLatin1Char('&')) continue;
        const QString plain = text.toLower().remove(QLatin1Char('&')).trimmed();
        if (std::any_of(leaving.begin(), leaving.end(),
                        [&](const QString &l) { return plain.startsWith(l); }))
            continue;
        const QChar letter = text.at(amp + 1).toUpper();
        if (letters.contains(letter) || !letter.isLetterOrNumber()) continue;
        letters << letter;
        keys << qMakePair(QStringLiteral("Alt+") + letter + QStringLiteral(" (") + plain + QLatin1Char(')'),
                          QKeyCombination(Qt::AltModifier, Qt::Key(letter.unicode())));
    }
    return keys;
}

// The company table a dataset writes, read back on its own connection (its own writes included).
std::optional<int> StoredRows(const QAbstractItemView &view)
{
    db::Dataset *dataset = DatasetOf(view);
    if (dataset == nullptr || dataset->GetDatabase() == nullptr) return std::nullopt;
    QString table;
    if (auto *t = dynamic_cast<db::Table *>(dataset))
        table = t->TableName();
    else
        table = dataset->UpdateTableName();
    // A filtered dataset may hide its rows instead.
    if (table.isEmpty() || (dataset->Filtered() && dataset->Filter)) return std::nullopt;
    try {
        return dataset->GetDatabase()
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))
            .toInt();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

struct Sweep {
    QStringList ruleReached, ruleFaults, pickerReached, pickerFaults, deleteFaults;
    QStringList deleted, hidden, refused, notDeletable;

    // Item: a refused value, then each posting key at once.
    void RuleBeforeKeys(QWidget &window, QAbstractItemView &grid, const QString &where)
    {
        const QPointer<QAbstractItemView> alive = &grid;
        const int row = grid.currentIndex().isValid() ? grid.currentIndex().row() : 0;
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            const std::optional<bool> whole = WholeColumn(grid, column);
            if (!whole) continue;
            if (auto *table = qobject_cast<QTableView *>(&grid);
                table != nullptr && table->isColumnHidden(column))
                continue;
            const QString wrong = *whole ? QStringLiteral("2,5") : QString(20, QLatin1Char('9'));
            const QString at = where + QStringLiteral(" / ") + Title(grid, column);
            for (const auto &[name, key] : PostingKeys(window)) {
                if (alive.isNull() || !alive->isVisible()) return;
                const QString before = grid.model()->index(row, column).data(Qt::DisplayRole).toString();
                if (!MoveTo(grid, row, column) || CellEditor(grid) != nullptr) break;
                ui::DialogScript script;
                for (int i = 0; i < 4; ++i)
                    script.Answer(ui::mrNo);
                ui::ModalDriver driver; // no window may open
                const QString fault = at + QStringLiteral(" '") + wrong + QStringLiteral("', ") + name;
                try {
                    for (const QChar c : wrong) {
                        QTest::keyClicks(QApplication::focusWidget(), QString(c));
                        QApplication::processEvents();
                    }
                    QLineEdit *editor = CellEditor(grid);
                    if (editor == nullptr || editor->text() != wrong) break; // the keys did not stay
                    QTest::keyClick(editor, key.key(), key.keyboardModifiers());
                    QApplication::processEvents();
                    if (alive.isNull() || !alive->isVisible()) {
                        ruleFaults << fault + QStringLiteral(": the window closed");
                        return;
                    }
                    ruleReached << at;
                    if (script.Shown().size() != 1 || !script.Last().text.contains(Title(grid, column)))
                        ruleFaults << fault + QStringLiteral(": shown [") + script.Texts().join(u'|') +
                                          QLatin1Char(']');
                    QLineEdit *back = CellEditor(grid);
                    if (back == nullptr || back->text() != wrong)
                        ruleFaults << fault + QStringLiteral(": the keys are not back in the cell");
                    if (!driver.ShownForms().isEmpty())
                        ruleFaults << fault + QStringLiteral(": opened ") + driver.ShownForms().join(u',');
                } catch (const ui::ScriptError &error) {
                    ruleFaults << fault + QStringLiteral(": ") + QString::fromUtf8(error.what());
                } catch (const std::exception &error) {
                    ruleFaults << fault + QStringLiteral(": ") + QString::fromUtf8(error.what());
                }
                if (alive.isNull()) return;
                {
                    ui::DialogScript closing;
                    for (int i = 0; i < 4; ++i)
                        closing.Answer(ui::mrNo);
                    Escape(grid);
                }
                const QString after = grid.model()->index(row, column).data(Qt::DisplayRole).toString();
                if (after != before)
                    ruleFaults << fault + QStringLiteral(": the row holds '%1' for '%2'").arg(after, before);
            }
            return; // one refused column a grid is enough: the keys are the window's
        }
    }

    // Item: an unknown code on a new row; a picker it opens is left by Esc and by its close box.
    void PickerKeyboard(QAbstractItemView &view, const QString &where)
    {
        auto *grid = qobject_cast<ui::DBGrid *>(&view);
        if (grid == nullptr || !grid->Options().appending) return;
        const QPointer<ui::DBGrid> alive = grid;
        for (const bool closeBox : {false, true}) {
            if (alive.isNull() || !alive->isVisible()) return;
            ui::DialogScript script;
            for (int i = 0; i < 6; ++i)
                script.Answer(ui::mrNo);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Insert);
            QApplication::processEvents();
            db::Dataset *dataset = grid->DataSet();
            if (dataset == nullptr || dataset->State() != db::DataSetState::Insert) return;
            const int newRow = dataset->CurrentRow();
            const QModelIndex cell = grid->currentIndex();
            QString picker;
            ui::ModalDriver driver;
            driver.Then([&](QDialog &form) {
                picker = QString::fromLatin1(form.metaObject()->className());
                test::Activated(&form);
                if (closeBox) {
                    test::PressCloseBox(form);
                } else {
                    QWidget *focus = QApplication::focusWidget();
                    QTest::keyClick(focus != nullptr && form.isAncestorOf(focus) ? focus : &form,
                                    Qt::Key_Escape);
                }
            });
            try {
                for (const QChar c : QStringLiteral("ZQ9X7"))
                    QTest::keyClicks(QApplication::focusWidget(), QString(c));
                if (CellEditor(*grid) != nullptr) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                for (int i = 0; i < 3; ++i) {
                    QCoreApplication::sendPostedEvents();
                    QApplication::processEvents();
                }
            } catch (const ui::ScriptError &error) {
                pickerFaults << where + QStringLiteral(": ") + QString::fromUtf8(error.what());
            }
            if (alive.isNull() || !alive->isVisible()) {
                if (!picker.isEmpty()) pickerFaults << where + QStringLiteral(": the window closed");
                return;
            }
            if (!picker.isEmpty()) {
                const QString at = where + QStringLiteral(" (") + picker +
                                   (closeBox ? QStringLiteral(", close box)") : QStringLiteral(", Esc)"));
                pickerReached << at;
                QWidget *focus = QApplication::focusWidget();
                QLineEdit *editor = CellEditor(*grid);
                const bool dropped = dataset->State() != db::DataSetState::Insert;
                if (editor != nullptr) {
                    const bool sameCell = !dropped && grid->currentIndex().row() == newRow &&
                                          grid->currentIndex().column() == cell.column();
                    if (!sameCell)
                        pickerFaults << at + QStringLiteral(
                                                 ": the keys are in the cell of row %1 (the new row: %2)")
                                                 .arg(grid->currentIndex().row())
                                                 .arg(dropped ? QStringLiteral("dropped")
                                                              : QString::number(newRow));
                } else if (focus != grid) {
                    pickerFaults << at + QStringLiteral(": the keys are in ") +
                                        (focus ? QString::fromLatin1(focus->metaObject()->className()) +
                                                     QLatin1Char(' ') + focus->objectName()
                                               : QStringLiteral("no widget"));
                } else if (!dropped && grid->currentIndex().row() != newRow) {
                    pickerFaults << at + QStringLiteral(": the grid left the new row");
                }
            }
            ui::DialogScript closing;
            for (int i = 0; i < 6; ++i)
                closing.Answer(ui::mrNo);
            Escape(*grid);
            if (!alive.isNull() && alive->DataSet() != nullptr &&
                alive->DataSet()->State() == db::DataSetState::Insert)
                alive->DataSet()->Cancel();
            if (picker.isEmpty()) return; // no picker here: the close box has nothing to try
        }
    }

    // Item: Ctrl+Del on a row at rest, answered No, then Yes.
    void CtrlDel(QAbstractItemView &grid, const QString &where)
    {
        const QPointer<QAbstractItemView> alive = &grid;
        if (grid.model()->rowCount() == 0 || InEdit(grid)) return;
        grid.setFocus();
        QApplication::processEvents();
        if (!grid.currentIndex().isValid()) grid.setCurrentIndex(grid.model()->index(0, 0));
        const int rows = grid.model()->rowCount();
        const std::optional<int> stored = StoredRows(grid);
        // A record's own deletion (its navigator's) asks with OK and Cancel instead of Yes and No.
        int keep = ui::mrNo, take = ui::mrYes;
        QStringList asked;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                ui::DialogScript no;
                no.Answer(keep).Answer(keep);
                QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
                QApplication::processEvents();
                asked = no.Texts();
                break;
            } catch (const ui::ScriptError &error) {
                if (attempt == 0 &&
                    QString::fromUtf8(error.what()).contains(QStringLiteral("not a button"))) {
                    keep = ui::mrCancel;
                    take = ui::mrOk;
                    continue;
                }
                deleteFaults << where + QStringLiteral(": No: ") + QString::fromUtf8(error.what());
                return;
            }
        }
        if (alive.isNull() || !alive->isVisible()) {
            deleteFaults << where + QStringLiteral(": the window closed on No");
            return;
        }
        if (grid.model()->rowCount() != rows || StoredRows(grid) != stored) {
            deleteFaults << where + QStringLiteral(": No took the row");
            return;
        }
        if (asked.isEmpty()) {
            notDeletable << where;
            return;
        }
        QStringList told;
        try {
            ui::DialogScript yes;
            yes.Answer(take).Answer(ui::mrNo).Answer(ui::mrNo);
            if (keep == ui::mrCancel) asked.front() += QStringLiteral(" (OK/Annulla)");
            QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
            QApplication::processEvents();
            told = yes.Texts();
        } catch (const ui::ScriptError &error) {
            deleteFaults << where + QStringLiteral(": Yes: ") + QString::fromUtf8(error.what());
            return;
        }
        if (alive.isNull() || !alive->isVisible()) {
            deleteFaults << where + QStringLiteral(": the window closed on Yes");
            return;
        }
        const int shown = grid.model()->rowCount();
        const std::optional<int> after = StoredRows(grid);
        if (shown == rows) {
            if (told.size() > 1)
                refused << where + QStringLiteral(": ") + told.mid(1).join(u'|');
            else
                deleteFaults << where + QStringLiteral(": Yes kept the row without a word (asked: ") +
                                    told.join(u'|') + QLatin1Char(')');
        } else if (stored && after && *after != *stored - 1) {
            deleteFaults << where + QStringLiteral(": the grid lost a row, the table holds %1 for %2")
                                        .arg(*after)
                                        .arg(*stored);
        } else {
            (stored ? deleted : hidden) << where + QStringLiteral(": ") + asked.value(0);
        }
    }

    void Scan(QWidget &window)
    {
        // Whatever a step leaves behind (a refusal shown as the keys move on) is answered, never
        // waited for.
        ui::DialogScript stray;
        for (int i = 0; i < 40; ++i)
            stray.Answer(ui::mrNo);
        {
            ui::DialogScript opening; // what a window asks as it opens
            for (int i = 0; i < 4; ++i)
                opening.Answer(ui::mrCancel);
            QApplication::processEvents();
        }
        const QPointer<QWidget> alive = &window;
        QList<QPointer<QAbstractItemView>> grids;
        for (QAbstractItemView *grid : window.findChildren<QAbstractItemView *>())
            if (Editable(*grid) && grid->model() != nullptr) grids << grid;
        for (const QPointer<QAbstractItemView> &grid : std::as_const(grids)) {
            if (alive.isNull() || grid.isNull() || grid->model() == nullptr) continue;
            if (!test::ShowPage(*grid) || !grid->isEnabled() || !test::Activated(&window)) continue;
            const QString where = window.windowTitle().trimmed() + QStringLiteral(" [") +
                                  QString::fromLatin1(window.metaObject()->className()) + QLatin1Char(']');
            if (grid->model()->rowCount() > 0) RuleBeforeKeys(window, *grid, where);
            if (!grid.isNull() && !alive.isNull() && alive->isVisible()) PickerKeyboard(*grid, where);
            if (!grid.isNull() && !alive.isNull() && alive->isVisible() && grid->model()->rowCount() > 0)
                CtrlDel(*grid, where);
        }
        if (!alive.isNull() && alive->isVisible()) {
            ui::DialogScript closing; // nothing typed is meant to be kept
            for (int i = 0; i < 6; ++i)
                closing.Answer(ui::mrNo);
            alive->close();
            QApplication::processEvents();
        }
    }
};

void Print(const char *title, QStringList list)
{
    list.removeDuplicates();
    std::cout << title << " (" << list.size() << "):\n" << list.join(QLatin1Char('\n')).toStdString() << "\n";
}

class GridKeysSweepTest : public test::StartupTest {};

TEST_F(GridKeysSweepTest, EveryEditableGridStopsAtARefusedCellGivesTheKeysBackAndDeletesByCtrlDel)
{
    PrepareCompanyInUse();
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    Sweep sweep;
    QStringList errors;
    test::ForEveryCommandWindow([&](QWidget &window) { sweep.Scan(window); }, errors);
    EXPECT_EQ(errors, QStringList());
    // The repair card opens on a new card: the card the company holds, as its list opens it.
    {
        auto *scheda = new TFSchede(Main);
        scheda->setAttribute(Qt::WA_DeleteOnClose);
        scheda->Serieprima =
            Dati->Database1->SelectValue(QStringLiteral("SELECT MIN(SERIEPRIMA) FROM SCHEDE")).toInt();
        scheda->show();
        sweep.Scan(*scheda);
    }
    // The document form opens on a new document: a line of pens typed first.
    {
        auto *documento = new TFDocumenti(Main);
        documento->setAttribute(Qt::WA_DeleteOnClose);
        documento->show();
        test::Activated(documento);
        ui::DialogScript script;
        for (int i = 0; i < 6; ++i)
            script.Answer(ui::mrNo);
        documento->PageControl1->setCurrentWidget(documento->TabDistinta);
        documento->DBGrid1->setFocus();
        QTest::keyClick(documento->DBGrid1, Qt::Key_Insert);
        for (const QChar c : QStringLiteral("PEN01"))
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        documento->Righe()->CheckBrowseMode();
        EXPECT_EQ(documento->Righe()->RecordCount(), 1) << "the pens' line";
        sweep.Scan(*documento);
    }
    if (qEnvironmentVariableIsSet("V2K_SWEEP_LIST")) {
        Print("refused cell, then a posting key, in", sweep.ruleReached);
        Print("pickers left", sweep.pickerReached);
        Print("Ctrl+Del deleted", sweep.deleted);
        Print("Ctrl+Del hid (or took from a list)", sweep.hidden);
        Print("Ctrl+Del refused", sweep.refused);
        Print("Ctrl+Del asks nothing", sweep.notDeletable);
    }
    sweep.ruleFaults.removeDuplicates();
    sweep.pickerFaults.removeDuplicates();
    sweep.deleteFaults.removeDuplicates();
    EXPECT_EQ(sweep.ruleFaults.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(sweep.pickerFaults.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(sweep.deleteFaults.join(QLatin1Char('\n')).toStdString(), "");
    // What each part must reach on the company in use.
    EXPECT_TRUE(std::any_of(sweep.ruleReached.begin(), sweep.ruleReached.end(), [](const QString &s) {
        return s.contains(QStringLiteral("TFSchede"));
    })) << sweep.ruleReached.join(u',').toStdString();
    EXPECT_TRUE(std::any_of(sweep.pickerReached.begin(), sweep.pickerReached.end(), [](const QString &s) {
        return s.contains(QStringLiteral("TFDocumenti"));
    })) << sweep.pickerReached.join(u',').toStdString();
    EXPECT_TRUE(std::any_of(sweep.hidden.begin(), sweep.hidden.end(), [](const QString &s) {
        return s.contains(QStringLiteral("TFDocumenti"));
    })) << sweep.hidden.join(u',').toStdString();
}

} // namespace
