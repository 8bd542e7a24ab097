// A row typed into any editable grid of the commands' windows, and the window left at once: by
// Esc or by its close box nothing of it is stored (or the window asks); by its confirm button it is
// stored, or refused with a message, never dropped without a word.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/CloseBox.h"
#include "support/Registrations.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using test::StartupTest;

namespace {

enum class Uscita { Esc, CloseBox, Conferma };

// The company table a grid's rows are stored in, where the grid appends rows to one.
QString TabellaDi(const ui::DBGrid &grid)
{
    db::Dataset *dataset = grid.DataSet();
    if (dataset == nullptr || !grid.Options().editing) return {};
    if (dataset->GetDatabase() != Dati->Database2) return {};
    if (auto *table = dynamic_cast<db::Table *>(dataset)) return table->TableName();
    return dataset->UpdateTableName();
}

int Righe(const QString &tabella)
{
    // The settings connection reads what the program committed, not what its editors hold.
    return Dati->Database1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabella)).toInt();
}

QAbstractButton *Conferma(QWidget &window)
{
    static const QStringList testi = {QStringLiteral("&Conferma"), QStringLiteral("Conferma"),
                                      QStringLiteral("&OK"),       QStringLiteral("OK"),
                                      QStringLiteral("&Registra"), QStringLiteral("A&pplica")};
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (button->isVisible() && button->isEnabled() && testi.contains(button->text())) return button;
    return nullptr;
}

// Types a row into the window's editable grid number `indice` (of those on company tables) and
// leaves the window: what it found, or empty when the window holds to the rule (or has no such
// grid, or gives no new row there). `provate` gets the grids a row was typed into.
QString Prova(QWidget &window, Uscita uscita, int indice, QStringList &provate)
{
    {
        ui::DialogScript opening; // what a window asks as it opens
        for (int i = 0; i < 4; ++i)
            opening.Answer(ui::mrCancel);
        QApplication::processEvents();
    }
    QPointer<QWidget> guard(&window);
    if (guard.isNull() || !guard->isVisible()) return {};
    ui::DBGrid *grid = nullptr;
    QString tabella;
    int trovate = 0;
    for (ui::DBGrid *candidate : window.findChildren<ui::DBGrid *>()) {
        tabella = TabellaDi(*candidate);
        if (tabella.isEmpty() || trovate++ != indice) continue;
        if (test::ShowPage(*candidate) && candidate->isEnabled()) grid = candidate;
        break;
    }
    if (grid == nullptr) return {};
    QAbstractButton *conferma = Conferma(window);
    if (uscita == Uscita::Conferma && conferma == nullptr) return {};
    const QString nome = QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(" (") +
                         tabella + QStringLiteral(")");
    const int prima = Righe(tabella);
    ui::DialogScript script; // every question answered "Annulla", every input cancelled
    for (int i = 0; i < 6; ++i)
        script.Answer(ui::mrCancel);
    // What the window asks as it goes, after the exit tried, is answered by this script too.
    const auto chiudi = qScopeGuard([&guard] {
        if (!guard.isNull() && guard->isVisible()) {
            ui::DialogScript closing;
            for (int i = 0; i < 6; ++i)
                closing.Answer(ui::mrNo);
            guard->close();
            QApplication::processEvents();
        }
    });
    if (!test::Activated(&window)) return nome + QStringLiteral(": the window never took the keyboard");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QApplication::processEvents();
    db::Dataset *dataset = grid->DataSet();
    const bool appeso = dataset != nullptr && dataset->State() == db::DataSetState::Insert;
    if (!appeso) return {}; // the window gives no new row here (a head not yet chosen)
    provate << nome;
    if (QWidget *focus = QApplication::focusWidget()) QTest::keyClicks(focus, QStringLiteral("1"));
    switch (uscita) {
    case Uscita::Esc:
        for (int i = 0; i < 3 && !guard.isNull() && guard->isVisible(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr && window.isAncestorOf(focus) ? focus : &window, Qt::Key_Escape);
            QApplication::processEvents();
        }
        break;
    case Uscita::CloseBox:
        test::PressCloseBox(window);
        break;
    case Uscita::Conferma:
        QTest::mouseClick(conferma, Qt::LeftButton);
        QApplication::processEvents();
        break;
    }
    const int dopo = Righe(tabella);
    const bool detto = !script.Shown().empty() || !script.Errors().isEmpty();
    if (uscita != Uscita::Conferma) {
        if (dopo != prima)
            return nome +
                   QStringLiteral(": %1 stored %2 row(s)")
                       .arg(uscita == Uscita::Esc ? QStringLiteral("Esc") : QStringLiteral("close box"))
                       .arg(dopo - prima);
        return {};
    }
    if (dopo == prima && !detto) return nome + QStringLiteral(": the confirm dropped the row without a word");
    return {};
}

} // namespace

// Every editable grid of the commands' windows, left at once by Esc, by its close box and by its
// confirm button after a row was typed.
TEST_F(StartupTest, ARowTypedIsStoredWithItsWindowOrNotAtAll)
{
    PrepareCompanyInUse(); // heads with rows, so that their grids take new ones
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    QStringList errors, found, provate;
    for (const Uscita uscita : {Uscita::Esc, Uscita::CloseBox, Uscita::Conferma})
        for (int indice = 0; indice < 3; ++indice)
            test::ForEveryCommandWindow(
                [&](QWidget &window) {
                    QString trovato;
                    const QString nome = QString::fromLatin1(window.metaObject()->className());
                    try {
                        trovato = Prova(window, uscita, indice, provate);
                    } catch (const std::exception &error) {
                        trovato = nome + QStringLiteral(": ") + QString::fromUtf8(error.what());
                    } catch (...) {
                        trovato = nome + QStringLiteral(": unknown exception");
                    }
                    if (!trovato.isEmpty()) found << trovato;
                },
                errors);
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(found, QStringList());
    // The sweep reached the grids it is about (journal and document lines are typed into work
    // tables that only their registration stores: their own tests pin them).
    provate.removeDuplicates();
    EXPECT_GE(provate.size(), 5) << provate.join(u',').toStdString();
}
