// Every number column of every editable grid with rows in the commands' windows, on a row not in
// edit, reached by keys and typed into with a wrong number as its first keys (a decimal column also
// with a number past what Money holds): the program goes on, the cell's editor holds every key
// typed, Return refuses the text naming the column, the editor holds the keys again once the
// refusal is closed (a real message box on the repair card), and Esc leaves the row as it was.

#include "GridColumns.h"
#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NumberFields.h"
#include "service/FSchede.h"
#include "shell/Main.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

using test::StartupTest;

namespace {

using test::NumberFieldOf;
using test::Title;
using test::WholeColumn;

bool InEdit(const QAbstractItemView &view)
{
    auto *grid = qobject_cast<const ui::DBGrid *>(&view);
    const db::Dataset *dataset = grid != nullptr ? grid->DataSet() : nullptr;
    return dataset != nullptr &&
           (dataset->State() == db::DataSetState::Edit || dataset->State() == db::DataSetState::Insert);
}

// The message boxes as the program shows them, not scripted: each is recorded, takes the keyboard
// from the cell's editor as on screen (a view closes an editor that loses it to another window),
// and is answered "No" where it asks, else closed by Return. The command windows are swept under
// a script of their own, which answers every box; the repair card, opened apart, shows real ones.
class RealBoxes {
public:
    RealBoxes()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }

    const QStringList &Texts() const { return m_texts; }

private:
    void Answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || m_answering) return;
        const QScopedValueRollback<bool> answering(m_answering, true);
        m_texts << box->text();
        test::Activated(box);
        QApplication::processEvents();
        if (QAbstractButton *no = box->button(QMessageBox::No))
            no->click();
        else
            QTest::keyClick(box, Qt::Key_Return);
    }

    QTimer m_timer;
    QStringList m_texts;
    bool m_answering = false;
};

struct Sweep {
    QStringList reached, faults, skipped, droppedAtKey;
    // Whether refusals are shown in real message boxes (outside the command windows' own script).
    bool realBoxes = false;

    // Moves to the cell by Right and Left; false when the keys never
    // get there (a column the grid's own keys skip).
    static bool MoveTo(QAbstractItemView &grid, int row, int column)
    {
        grid.setFocus(Qt::TabFocusReason);
        // From the column before it: a column passed on the way may start work of its own (the
        // repair card asks for a fault code on entering its condition and symptom columns).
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

    // Leaves the cell by Esc on its editor. Esc on the grid itself closes many windows, even with
    // the row in edit: the row the first key put in edit is given up as the windows' cancel
    // buttons give it up, so that the next keys find it at rest again.
    static void Escape(QAbstractItemView &grid)
    {
        const QPointer<QAbstractItemView> alive = &grid;
        QWidget *focus = QApplication::focusWidget();
        if (focus != nullptr && focus != alive && alive->isAncestorOf(focus)) {
            QTest::keyClick(focus, Qt::Key_Escape);
            QApplication::processEvents();
        }
        if (auto *table = qobject_cast<ui::DBGrid *>(alive.data()); table != nullptr && InEdit(*table)) {
            table->DataSet()->Cancel();
            QApplication::processEvents();
        }
    }

    // Types `keys` as the first keys on the cell; with `enter`, presses Return after them and
    // expects the refusal when `refused`. What is wrong goes to faults.
    void Type(QAbstractItemView &grid, int row, int column, const QString &keys, bool enter, bool refused,
              const QString &where)
    {
        const QPointer<QAbstractItemView> alive = &grid;
        const QModelIndex cell = grid.model()->index(row, column);
        const QString before = cell.data(Qt::DisplayRole).toString();
        const QString at = where + QStringLiteral(" '") + keys + QStringLiteral("'");
        if (!MoveTo(grid, row, column)) {
            skipped << at + QStringLiteral(": the keys never reached the cell");
            return;
        }
        if (QWidget *focus = QApplication::focusWidget(); focus != &grid && grid.isAncestorOf(focus)) {
            skipped << at + QStringLiteral(": the cell was in edit already");
            return;
        }
        // A refusal has one button; any question is answered "No".
        std::optional<RealBoxes> boxes;
        std::optional<ui::DialogScript> script;
        if (realBoxes) {
            boxes.emplace();
        } else {
            script.emplace();
            for (int i = 0; i < 4; ++i)
                script->Answer(ui::mrNo);
        }
        const auto shownTexts = [&] { return boxes ? boxes->Texts() : script->Texts(); };
        try {
            for (const QChar key : keys) {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClicks(focus != nullptr ? focus : alive.data(), QString(key));
                QApplication::processEvents();
            }
            if (alive.isNull()) {
                faults << at + QStringLiteral(": the window closed while typing");
                return;
            }
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (editor == nullptr || !grid.isAncestorOf(editor)) {
                faults << at + QStringLiteral(": no cell editor took the keys");
                Escape(grid);
                return;
            }
            // A number field's editor drops a letter at its key, as the record's own field does:
            // nothing wrong is typed then, and nothing is left to refuse.
            const QString typed = editor->text();
            const auto letter = [](QChar c) { return c.isLetter(); };
            const bool dropped = std::any_of(keys.begin(), keys.end(), letter) &&
                                 std::none_of(typed.begin(), typed.end(), letter);
            if (dropped)
                droppedAtKey << where;
            else if (typed != keys)
                faults << at + QStringLiteral(": the editor holds '") + typed + "'";
            if (enter && !dropped) {
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
                if (alive.isNull()) {
                    faults << at + QStringLiteral(": the window closed after Return");
                    return;
                }
                const QString title = Title(*alive, column);
                const QStringList shown = shownTexts();
                const bool named = !shown.empty() && shown.front().contains(title);
                if (refused && shown.empty())
                    faults << at + QStringLiteral(": taken without a message");
                else if (refused && !named)
                    faults << at + QStringLiteral(": refused without naming '") + title +
                                  QStringLiteral("': ") + shown.front();
                else if (!refused && !shown.empty())
                    faults << at + QStringLiteral(": ") + shown.front();
                // The refusal's box gave the keyboard back to the editor, which holds what was typed.
                auto *back = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                if (refused && (back == nullptr || !alive->isAncestorOf(back) || back->text() != keys))
                    faults << at +
                                  QStringLiteral(": after the refusal the keys are not in the cell's editor");
            }
            if (!alive.isNull()) Escape(*alive);
        } catch (const ui::ScriptError &error) {
            faults << at + QStringLiteral(": unanswered dialog: ") + QString::fromUtf8(error.what());
        } catch (const std::exception &error) {
            faults << at + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
        if (alive.isNull() || !alive->isVisible()) {
            faults << at + QStringLiteral(": the window closed");
            return;
        }
        const QString after = alive->model()->index(row, column).data(Qt::DisplayRole).toString();
        if (after != before)
            faults << at + QStringLiteral(": the row holds '%1' for '%2'").arg(after, before);
    }

    void Scan(QWidget &window)
    {
        {
            ui::DialogScript opening; // what a window asks as it opens
            for (int i = 0; i < 4; ++i)
                opening.Answer(ui::mrCancel);
            QApplication::processEvents();
        }
        const QPointer<QWidget> alive = &window;
        QList<QPointer<QAbstractItemView>> grids;
        for (QAbstractItemView *grid : window.findChildren<QAbstractItemView *>())
            grids << grid;
        for (const QPointer<QAbstractItemView> &grid : grids) {
            if (alive.isNull() || grid.isNull() || grid->model() == nullptr) continue;
            if (grid->model()->rowCount() == 0) continue;
            for (int column = 0;
                 !grid.isNull() && grid->model() != nullptr && column < grid->model()->columnCount();
                 ++column) {
                if (alive.isNull() || grid.isNull()) break;
                const std::optional<bool> whole = WholeColumn(*grid, column);
                if (!whole) continue;
                if (!test::ShowPage(*grid) || !grid->isEnabled()) continue;
                if (auto *table = qobject_cast<QTableView *>(grid.data());
                    table && table->isColumnHidden(column))
                    continue;
                if (!test::Activated(&window)) break;
                const QString where = window.windowTitle() + QStringLiteral(" / ") + Title(*grid, column);
                reached << where;
                const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
                // The first digit typed on a cell at rest opens its editor and stays in it.
                Type(*grid, row, column, QStringLiteral("25"), false, false, where);
                if (*whole && !grid.isNull())
                    Type(*grid, row, column, QStringLiteral("2,5"), true, true, where);
                if (!grid.isNull()) Type(*grid, row, column, QStringLiteral("abc"), true, true, where);
                // Past what a whole-number column holds; a decimal one may take it, so there it is
                // typed and dropped by Esc, never written.
                if (!grid.isNull())
                    Type(*grid, row, column, QStringLiteral("99999999999"), *whole, *whole, where);
                // Past what Money holds: a decimal column holds an amount, bound as the record's
                // amount fields are.
                if (!*whole && !grid.isNull())
                    Type(*grid, row, column, QString(20, QLatin1Char('9')), true, true, where);
            }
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

// Every number column of the editable grids with rows, on the company in use.
TEST_F(StartupTest, AGridNumberColumnKeepsItsFirstKeysAndRefusesAWrongNumberByItsTitle)
{
    PrepareCompanyInUse();
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    Sweep sweep;
    QStringList errors;
    test::ForEveryCommandWindow([&](QWidget &window) { sweep.Scan(window); }, errors);
    EXPECT_EQ(errors, QStringList());
    // The repair card opens on a new card, whose parts grid has no rows: the card the company
    // holds is opened as its list opens it.
    {
        auto *scheda = new TFSchede(Main);
        scheda->setAttribute(Qt::WA_DeleteOnClose);
        scheda->Serieprima =
            Dati->Database1->SelectValue(QStringLiteral("SELECT MIN(SERIEPRIMA) FROM SCHEDE")).toInt();
        ASSERT_GT(scheda->Serieprima, 0);
        scheda->show();
        sweep.realBoxes = true;
        sweep.Scan(*scheda);
    }
    sweep.reached.removeDuplicates();
    if (qEnvironmentVariableIsSet("V2K_SWEEP_LIST"))
        std::cout << "reached:\n"
                  << sweep.reached.join(QLatin1Char('\n')).toStdString() << "\nskipped:\n"
                  << sweep.skipped.join(QLatin1Char('\n')).toStdString() << "\nletters dropped at the key:\n"
                  << sweep.droppedAtKey.join(QLatin1Char('\n')).toStdString() << std::endl;
    sweep.faults.removeDuplicates();
    EXPECT_EQ(sweep.faults.join(QLatin1Char('\n')).toStdString(), "");
    // The grids of cells declared as number columns and of dataset number fields.
    EXPECT_TRUE(sweep.reached.contains(QStringLiteral("Schede Assistenza / Qt.")))
        << sweep.reached.join(u',').toStdString();
    EXPECT_GE(sweep.reached.size(), 5);
}

} // namespace
