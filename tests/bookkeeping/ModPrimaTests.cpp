// Journal templates: applied to a journal entry, made from one, and their sign check.

#include "PrimanotaFixture.h"

#include "bookkeeping/ModPrima.h"
#include "bookkeeping/ModPrimaDati.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RicSot.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/ActiveWindow.h"
#include "support/CloseBox.h"
#include "support/MessageBoxes.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using test::Linea;

// Each test starts from the journal fixture's company; those that need a stored template call
// Modello themselves, so the others can count rows from zero.
class ModPrimaTest : public test::PrimanotaTest {
protected:
    // A template whose lines are stored out of ledger order.
    int Modello()
    {
        Exec(QStringLiteral("INSERT INTO MODPRIMA (COD_SCHEMA, DES_SCHEMA) VALUES (7, 'Incasso')"));
        // Only the first element names its tuple type, and the others are converted to it. The
        // ledgers go in as 6, 1, 3, so a result in the order 1, 3, 6 shows that applying sorts
        // them.
        for (const auto &[codMas, codSub, segno] : {std::tuple{6, 601, "D"}, {1, 10, "A"}, {3, 301, "A"}})
            Exec(QStringLiteral(
                     "INSERT INTO DETTPRIMA (COD_SCHEMA, COD_MAS, COD_SUB, DESCRIZIONE, SEGNO) VALUES "
                     "(7, ?, ?, 'Incasso', ?)"),
                 {codMas, codSub, QLatin1String(segno)});
        // The code is the literal used in both inserts, and the tests locate the template by it.
        return 7;
    }
};

// Runs the same template over an empty entry and an unbalanced one, comparing whole lists so that
// order, side, amount and description are all checked.
TEST_F(ModPrimaTest, AppliedLinesAreSortedAndTakeTheSameProposedAmount)
{
    Modello();
    struct Case {
        const char *name;
        double squilibrio; // a debit line of this amount typed first; 0: none
        QList<Linea> attese;
    };
    // With 50 missing, every template line is proposed the full 50, whatever its side; the amount
    // is not shared out. The line typed first, on ledger 5, stays ahead of ledgers 1, 3 and 6:
    // sorting covers the added lines, not the whole entry.
    const Case cases[] = {
        {"fresh entry",
         0,
         {{"A", 0, 1, 10, "Incasso"}, {"A", 0, 3, 301, "Incasso"}, {"D", 0, 6, 601, "Incasso"}}},
        {"out of balance by 50",
         50,
         {{"D", 50, 5, 501, "Banca"},
          {"A", 50, 1, 10, "Incasso"},
          {"A", 50, 3, 301, "Incasso"},
          {"D", 50, 6, 601, "Incasso"}}},
    };
    for (const Case &c : cases) {
        // A new entry for each case, so that lines applied in one do not unbalance the next.
        auto journal = Apri();
        if (c.squilibrio != 0)
            test::Riga(*journal, QStringLiteral("D"), c.squilibrio, 5, 501, QStringLiteral("Banca"));
        bookkeeping::ModelliPrimanota modelli(*m_dati);
        modelli.Apri();
        // Applica works on the template the table is positioned on, so Locate has to come after
        // Apri and before it.
        ASSERT_TRUE(modelli.ModPrima->Locate(QStringLiteral("COD_SCHEMA"), 7));
        modelli.Applica(*journal);
        EXPECT_EQ(test::Linee(*journal), c.attese) << c.name;
    }
}

// Makes a round trip: an entry is turned into a template, which is then reopened through a second
// object and applied to another entry.
TEST_F(ModPrimaTest, ImportSavesTheVisibleLinesAtOnceAsANewTemplate)
{
    auto journal = Apri();
    // Typed with ledger 6 first, so the sorted result at the end cannot come from the typing
    // order. The entry balances: 120 against 100 + 20.
    test::Riga(*journal, QStringLiteral("D"), 120, 6, 601, QStringLiteral("Vendita"));
    test::Riga(*journal, QStringLiteral("A"), 100, 3, 301, QStringLiteral("Vendita"));
    test::Riga(*journal, QStringLiteral("A"), 20, 4, 401, QStringLiteral("Vendita"));
    {
        // The block destroys this object before the counts, so what is found afterwards comes from
        // the database and not from its open tables.
        bookkeeping::ModelliPrimanota modelli(*m_dati);
        modelli.Apri();
        modelli.Importa(*journal);
    }
    // Committed on the settings connection, whatever becomes of the entry.
    EXPECT_EQ(Count(QStringLiteral("MODPRIMA"), QStringLiteral("DES_SCHEMA = 'Nuovo modello'")), 1);
    EXPECT_EQ(Count(QStringLiteral("DETTPRIMA")), 3);

    // Reopened, the template gives the same lines back to an empty entry, by ledger.
    bookkeeping::ModelliPrimanota modelli(*m_dati);
    modelli.Apri();
    // Located by name, as the code given to an imported template is not known to the test.
    ASSERT_TRUE(modelli.ModPrima->Locate(QStringLiteral("DES_SCHEMA"), QStringLiteral("Nuovo modello")));
    auto fresh = Apri();
    modelli.Applica(*fresh);
    // The amounts typed above, 120, 100 and 20, do not come back: an empty entry has no imbalance
    // to propose, so each line gets 0.
    EXPECT_EQ(test::Linee(*fresh),
              (QList<Linea>{
                  {"A", 0, 3, 301, "Vendita"}, {"A", 0, 4, 401, "Vendita"}, {"D", 0, 6, 601, "Vendita"}}));
}

// Works on the template's detail table directly, without a window, following one new line from
// Append to Post.
TEST_F(ModPrimaTest, NewLineTakesTheTemplateNameAndRefusesAnotherSign)
{
    Modello();
    bookkeeping::ModelliPrimanota modelli(*m_dati);
    modelli.Apri();
    ASSERT_TRUE(modelli.ModPrima->Locate(QStringLiteral("COD_SCHEMA"), 7));
    db::Table &lines = *modelli.DettPrima;
    lines.Append();
    // Read before any field is set, so the description can only have been filled in by Append.
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Descrizione")).AsString(), QStringLiteral("Incasso"));
    lines.FieldByName(QStringLiteral("Cod_Mas")).SetAsInteger(5);
    try {
        // The refusal comes at the assignment, before any Post. Without the failure on the next
        // line, a sign accepted silently would let the test pass.
        lines.FieldByName(QStringLiteral("Segno")).SetAsString(QStringLiteral("X"));
        ADD_FAILURE() << "sign X accepted";
    } catch (const db::Error &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Valore non corretto"));
    }
    // The refused value must not end the insertion: the same line is corrected and posted below.
    EXPECT_EQ(lines.State(), db::DataSetState::Insert);
    lines.FieldByName(QStringLiteral("Segno")).SetAsString(QStringLiteral("D"));
    lines.Post();
    // The account name was never assigned here; it follows from ledger code 5.
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Conto")).AsString(), QStringLiteral("Banche"));
    // Modello stores ledgers 6, 1 and 3, so the row on ledger 5 can only be the new one.
    EXPECT_EQ(Count(QStringLiteral("DETTPRIMA"), QStringLiteral("COD_MAS = 5 AND SEGNO = 'D'")), 1);
}

TEST_F(ModPrimaTest, ApplyFromTheJournalWindowClosesAndShowsTheLines)
{
    Modello();
    auto *journal = new TFPrimanota(nullptr);
    TFModPrima modelli(journal);
    ASSERT_TRUE(modelli.Modelli->ModPrima->Locate(QStringLiteral("COD_SCHEMA"), 7));
    // Called without showing the window: the accepted result stands for its closing, and the lines
    // are then read from the journal window's own entry.
    modelli.ApplicaModello();
    EXPECT_EQ(modelli.result(), QDialog::Accepted);
    EXPECT_EQ(test::Linee(*journal->Movimento).size(), 3);
}

// "&Importa" and then the template's name typed in the shown window: the name is what is stored
// (before, the typed name was dropped and the template stayed "Nuovo modello"); an existing
// template is renamed the same way.
TEST_F(ModPrimaTest, TheNameTypedAfterImportIsStored)
{
    // Created outside the block and deleted after it, because the template window works on this
    // journal and has to go first.
    auto *journal = new TFPrimanota(nullptr);
    test::Riga(*journal->Movimento, QStringLiteral("D"), 120, 6, 601, QStringLiteral("Vendita"));
    test::Riga(*journal->Movimento, QStringLiteral("A"), 120, 3, 301, QStringLiteral("Vendita"));
    {
        TFModPrima modelli(journal);
        modelli.show();
        // Keyboard focus belongs to the active window, so the focus check and the key presses
        // below depend on this.
        ASSERT_TRUE(test::Activated(&modelli));
        modelli.ImportaMovimento();
        ASSERT_EQ(QApplication::focusWidget(), modelli.DBEdit1);
        // The first name replaces the one given by the import, the second renames a template
        // already stored under a typed name.
        for (const char *nome : {"Vendita 22", "Vendita al banco"}) {
            modelli.DBEdit1->setFocus();
            // Selects the old text so that typing replaces it instead of adding to it.
            QTest::keyClick(modelli.DBEdit1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(modelli.DBEdit1, QString::fromUtf8(nome));
            // Leaving the box is what stores the name: the count that follows queries the database
            // while the window is still open.
            QTest::keyClick(modelli.DBEdit1, Qt::Key_Tab);
            EXPECT_EQ(Count(QStringLiteral("MODPRIMA"), QStringLiteral("DES_SCHEMA = ?"),
                            {QString::fromUtf8(nome)}),
                      1)
                << nome;
        }
    }
    // Still one template after two names, so renaming changed the row and did not add another.
    EXPECT_EQ(Count(QStringLiteral("MODPRIMA")), 1);
    delete journal;
}

// A new template left without a name is refused once, whether its name box is left by Tab or
// the navigator's "Registra" is pressed; the box taking the focus posts nothing again.
TEST_F(ModPrimaTest, ANewTemplateWithoutANameIsRefusedOnce)
{
    auto *journal = new TFPrimanota(nullptr);
    for (const bool registra : {false, true}) {
        SCOPED_TRACE(registra ? "Registra" : "Tab");
        TFModPrima modelli(journal);
        modelli.show();
        ASSERT_TRUE(test::Activated(&modelli));
        modelli.PageControl1->setCurrentWidget(modelli.TabAvanzate);
        QTest::mouseClick(modelli.DBNavigator1->Button(ui::NavButton::Insert), Qt::LeftButton);
        modelli.DBEdit1->setFocus();
        // Created just before the action, so that it counts the boxes raised by that action.
        test::ShownBoxes boxes;
        if (registra)
            QTest::mouseClick(modelli.DBNavigator1->Button(ui::NavButton::Post), Qt::LeftButton);
        else
            QTest::keyClick(modelli.DBEdit1, Qt::Key_Tab);
        // Lets queued events run before counting; a second refusal set off by the focus change
        // would otherwise be missed.
        QApplication::processEvents();
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(Count(QStringLiteral("MODPRIMA")), 0);
        // The refused record is still being inserted, so it is dropped before the window is
        // destroyed and the next round begins.
        modelli.Modelli->ModPrima->Cancel();
    }
    delete journal;
}

// A template typed in the shown window, its last line typed and the window left at once: "A&pplica"
// stores the name with that line and applies it; Esc, the close box and "&Annulla" store neither
// (before, the name stayed without the line, and "A&pplica" applied a line it never stored).
TEST_F(ModPrimaTest, ATemplateTypedIsStoredWithItsLineOrNotAtAll)
{
    enum class Uscita { Applica, Esc, CloseBox, Annulla };
    // The three numbers are the templates stored, the template lines stored and the lines that
    // reached the journal entry.
    struct Caso {
        const char *nome;
        Uscita uscita;
        int modelli, righe, applicate;
    };
    const Caso casi[] = {{"A&pplica", Uscita::Applica, 1, 1, 1},
                         {"Esc", Uscita::Esc, 0, 0, 0},
                         {"close box", Uscita::CloseBox, 0, 0, 0},
                         {"&Annulla", Uscita::Annulla, 0, 0, 0}};
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        auto *journal = new TFPrimanota(nullptr);
        {
            TFModPrima modelli(journal);
            modelli.show();
            ASSERT_TRUE(test::Activated(&modelli));
            modelli.PageControl1->setCurrentWidget(modelli.TabAvanzate);
            QTest::mouseClick(modelli.DBNavigator1->Button(ui::NavButton::Insert), Qt::LeftButton);
            modelli.DBEdit1->setFocus();
            QTest::keyClicks(modelli.DBEdit1, QStringLiteral("Prova"));
            QTest::keyClick(modelli.DBEdit1, Qt::Key_Tab);
            ui::DBGrid *grid = modelli.DBGrid2;
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Insert);
            {
                // Set up before Return is pressed, because the search window is modal: the key
                // press does not come back until the callback has closed it.
                ui::ModalDriver driver;
                driver.Expect<TRSot>([](TRSot &ricerca) {
                    QTest::keyClick(ricerca.Mastro, Qt::Key_Home); // "Banche"
                    ricerca.Sottoconto->setFocus();
                    QTest::keyClick(ricerca.Sottoconto, Qt::Key_Return);
                });
                QTest::keyClick(grid, Qt::Key_Return);
                // Zero means that the search window really opened and was handled; otherwise the
                // line would have no account and later checks would mislead.
                ASSERT_EQ(driver.Pending(), 0);
            }
            QTest::keyClick(grid, Qt::Key_Right); // "AD"
            // The sign is typed but not confirmed, so the window is left with the line still being
            // edited.
            QTest::keyClick(grid, Qt::Key_D);
            switch (caso.uscita) {
            case Uscita::Applica:
                QTest::mouseClick(modelli.Applica, Qt::LeftButton);
                break;
            case Uscita::Esc:
                // The first Esc may take back the cell being typed; the window goes at the next.
                for (int i = 0; i < 3 && modelli.isVisible(); ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                break;
            case Uscita::CloseBox:
                test::PressCloseBox(modelli);
                break;
            case Uscita::Annulla:
                QTest::mouseClick(modelli.Annulla, Qt::LeftButton);
                break;
            }
            QApplication::processEvents();
            EXPECT_FALSE(modelli.isVisible());
        }
        // Counted after the window is destroyed, so anything written during its destruction would
        // show up too.
        EXPECT_EQ(Count(QStringLiteral("MODPRIMA"), QStringLiteral("DES_SCHEMA = 'Prova'")), caso.modelli);
        EXPECT_EQ(Count(QStringLiteral("DETTPRIMA"), QStringLiteral("COD_MAS = 5 AND SEGNO = 'D' AND "
                                                                    "DESCRIZIONE = 'Prova'")),
                  caso.righe);
        // Without a filter, this also catches a stray line that the detailed condition above would
        // not match.
        EXPECT_EQ(Count(QStringLiteral("DETTPRIMA")), caso.righe);
        EXPECT_EQ(test::Linee(*journal->Movimento).size(), caso.applicate);
        delete journal;
        // The tables are shared by all cases: without this, the Esc case would find the template
        // stored by "A&pplica" and count 1 instead of 0. Lines go before their template.
        Exec(QStringLiteral("DELETE FROM DETTPRIMA"));
        Exec(QStringLiteral("DELETE FROM MODPRIMA"));
    }
}

// "Elimina" of a template takes its lines along.
TEST_F(ModPrimaTest, DeletingATemplateTakesItsLines)
{
    // Provides three lines, so the final zero is a real deletion and not an empty table.
    Modello();
    auto *journal = new TFPrimanota(nullptr);
    {
        TFModPrima modelli(journal);
        modelli.show();
        ASSERT_TRUE(test::Activated(&modelli));
        modelli.PageControl1->setCurrentWidget(modelli.TabAvanzate);
        ASSERT_TRUE(modelli.Modelli->ModPrima->Locate(QStringLiteral("COD_SCHEMA"), 7));
        // The answer has to be waiting before the click, since the confirmation blocks until it is
        // given.
        ui::DialogScript script;
        script.Answer(ui::mrOk); // "Eliminare il record?"
        QTest::mouseClick(modelli.DBNavigator1->Button(ui::NavButton::Delete), Qt::LeftButton);
        // Comparing the whole list also proves that one question was asked and no second box
        // followed.
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Eliminare il record?")});
    }
    EXPECT_EQ(Count(QStringLiteral("MODPRIMA")), 0);
    EXPECT_EQ(Count(QStringLiteral("DETTPRIMA")), 0);
    delete journal;
}

} // namespace
