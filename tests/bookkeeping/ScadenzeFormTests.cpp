// The windows "Ricerca Scadenze" and "Evidenze Incassi Vettore": what they refuse, the payment
// they hand to the journal window and report 27.

#include "PrimanotaFixture.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RScadenze.h"
#include "bookkeeping/RVettori.h"
#include "bookkeeping/RepSca.h"
#include "bookkeeping/Scadenze.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace test {
namespace {

namespace testi = bookkeeping::testi;

// Prepares customer 10 for the search windows and gives the usual steps: Cerca opens and fills the
// list, Seleziona marks its rows, and Giornale finds the journal that a window opened for the
// payment.
class ScadenzeFormTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        // The tests compare text as shown, such as "5.000,00" and "100,00 D", so the session's
        // number formats are fixed before a window is opened.
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Depositi), static_cast<db::Dataset *>(m_dati->Clienti),
              static_cast<db::Dataset *>(m_dati->Fornitori), static_cast<db::Dataset *>(m_dati->Agenti)})
            TDati::OpenShared(shared);
        // These values return in the expectations: DARE is shown as the credit limit "5.000,00",
        // phones and address are printed by the report, and CIRCOLARITA = 20 ties the customer to
        // supplier 20, whose due dates then join his list.
        Exec(QStringLiteral("UPDATE CLIENTI SET TELEFONO = '0577 1234', CELLULARE = '333 987', INDIRIZZO = "
                            "'Via Roma 1', CITTA = 'Siena', DARE = 5000, DIVISA = 'EUR', CIRCOLARITA = 20 "
                            "WHERE COD_CLI = 10"));
    }
    // The window on customer 10, searched up to the end of the year.
    QPointer<TRScadenze> Cerca()
    {
        // Opening on a subject fills in group and account; the end date and the box are set
        // afterwards, and the query is run directly, without the button.
        QPointer<TRScadenze> form = TRScadenze::ApriPerSoggetto(nullptr, QStringLiteral("Clienti"), 10);
        form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
        form->CheckBox2->setChecked(false);
        form->EseguiQuery();
        return form;
    }
    // Replaces the current selection. Rows are added one at a time with Select and Rows together,
    // so that earlier ones stay selected and each is taken in its full width, as the grid's user
    // would have it.
    static void Seleziona(ui::DBGrid &grid, const QList<int> &rows)
    {
        grid.clearSelection();
        for (int row : rows)
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The journal is opened as a child of the search window. The last one found is returned, or
    // nullptr when none was opened, which the refusal tests check for.
    static TFPrimanota *Giornale(QWidget &owner)
    {
        const auto windows = owner.findChildren<TFPrimanota *>();
        return windows.isEmpty() ? nullptr : windows.last();
    }
};

TEST_F(ScadenzeFormTest, UnreadableDateLeavesTheListClosed)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    QPointer<TRScadenze> form = TRScadenze::ApriPerSoggetto(nullptr, QStringLiteral("Clienti"), 10);
    // "Clienti" was turned into group 1 and the code into account 10 before anything was typed.
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 1);
    EXPECT_EQ(form->DBLookupComboBox1->Value().toInt(), 10);
    // The text has the form of a date, but February has no 31st day: it passes the field and is
    // refused when the search reads it.
    form->MaskEdit2->setText(QStringLiteral("31/02/2026"));
    ui::DialogScript script;
    form->EseguiQuery();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'31/02/2026' non è una data valida")});
    // The refusal comes before the query is opened, so no list is shown for a period nobody asked
    // for.
    EXPECT_FALSE(form->Query1->Active());
}

// The account is typed by name in the shown window: a prefix and Enter choose the customer and
// close the list of the previous one; "&Trova" lists the chosen one's due dates.
TEST_F(ScadenzeFormTest, AccountIsTypedByNameAndSearched)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    Exec(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (11, 'Rossi Anna')"));
    // Opened on customer 11, who has no invoice; the due date belongs to 10.
    QPointer<TRScadenze> form = TRScadenze::ApriPerSoggetto(nullptr, QStringLiteral("Clienti"), 11);
    form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
    form->CheckBox2->setChecked(false);
    QTest::mouseClick(form->Trova, Qt::LeftButton);
    ASSERT_TRUE(form->Query1->Active());
    // Open with no rows, which differs from closed: the search ran and found nothing for customer
    // 11.
    EXPECT_EQ(form->Query1->RecordCount(), 0);
    ui::DialogScript script;
    QLineEdit *edit = form->DBLookupComboBox1->CodeEdit();
    edit->setFocus();
    // The code already in the field is selected so that the typed letters replace it instead of
    // being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Bian"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(form->DBLookupComboBox1->Value().toInt(), 10);
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Bianchi Mario"));
    // The rows listed belonged to customer 11; with another account chosen they are closed until
    // the next search.
    EXPECT_FALSE(form->Query1->Active());
    QTest::mouseClick(form->Trova, Qt::LeftButton);
    ASSERT_TRUE(form->Query1->Active());
    EXPECT_EQ(form->Query1->RecordCount(), 1);
    EXPECT_EQ(form->Totali[4]->text(), QStringLiteral("100,00 D"));
    form->close();
}

// Return in a field of the two search windows presses their default button "&Trova"; the Return
// that writes a typed name is the name's own, so that the partner found is seen first.
TEST_F(ScadenzeFormTest, ReturnInAFieldOfTheSearchWindowsSearches)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    Exec(QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (11, 'Rossi Anna')"));
    // The handles that the common steps below need from either window, so that the same sequence
    // runs on both.
    struct Window {
        QPointer<QWidget> form;
        ui::DBCodeField *partner;
        QLineEdit *al;
        db::Query *list;
    };
    // Each window is opened by a function and not in advance, so that just the one under test
    // exists and can hold the keyboard. Both start on customer 11, who has no due dates, and
    // "Partitari" also needs its starting date.
    const struct {
        const char *name;
        std::function<Window()> open;
    } windows[] = {
        {"Ricerca Scadenze",
         [] {
             TRScadenze *form = TRScadenze::ApriPerSoggetto(nullptr, QStringLiteral("Clienti"), 11);
             form->CheckBox2->setChecked(false);
             form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
             return Window{form, form->DBLookupComboBox1, form->MaskEdit2, form->Query1};
         }},
        {"Partitari",
         [] {
             TFPartitari *form = TFPartitari::ApriPerSoggetto(nullptr, QStringLiteral("Clienti"), 11);
             form->MaskEdit1->setText(QStringLiteral("01/01/2026"));
             form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
             return Window{form, form->DBLookupComboBox1, form->MaskEdit2, form->Query1};
         }},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        const Window window = w.open();
        // Keyboard focus and the default button depend on the window being active, so nothing is
        // typed before this holds.
        ASSERT_TRUE(test::Activated(window.form));
        ui::DialogScript script;
        QLineEdit *partner = window.partner->CodeEdit();
        partner->setFocus();
        partner->selectAll();
        QTest::keyClicks(partner, QStringLiteral("Bian"));
        QTest::keyClick(partner, Qt::Key_Return);
        EXPECT_EQ(window.partner->Value().toInt(), 10);
        // The first Return has just chosen the partner. The list may be closed or open without
        // rows, but nothing of customer 10 may be in it yet.
        EXPECT_FALSE(window.list->Active() && window.list->RecordCount() > 0);
        // With the name already written, the second Return has nothing to complete in the field
        // and reaches the default button.
        QTest::keyClick(partner, Qt::Key_Return);
        ASSERT_TRUE(window.list->Active()) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_GT(window.list->RecordCount(), 0);
        window.al->setFocus();
        window.al->selectAll();
        // Typed as bare digits, the date is read as 31/12/2026.
        QTest::keyClicks(window.al, QStringLiteral("31122026"));
        // Closed by hand, so that finding it active after the next Return proves a new search and
        // not the earlier result.
        window.list->Close();
        QTest::keyClick(window.al, Qt::Key_Return);
        ASSERT_TRUE(window.list->Active());
        EXPECT_GT(window.list->RecordCount(), 0);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        delete window.form.data();
    }
}

// The group is a code typed in the shown window: an unknown one is refused and the group kept;
// the group chosen narrows the accounts to its source (a supplier's code is not a customer's).
TEST_F(ScadenzeFormTest, GroupIsTypedAndNarrowsTheAccounts)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    // Opened without a subject, so that group and account both start empty and are typed by the
    // test; the group's key then reads as 0.
    QPointer<TRScadenze> form = new TRScadenze(nullptr);
    form->show();
    form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
    form->CheckBox2->setChecked(false);
    QLineEdit *gruppo = form->DBLookupComboBox3->CodeEdit();
    QLineEdit *conto = form->DBLookupComboBox1->CodeEdit();
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 0);
    QTest::keyClicks(gruppo, QStringLiteral("1"));
    QTest::keyClick(gruppo, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 1);
    EXPECT_EQ(form->DBLookupComboBox3->Text(), QStringLiteral("Crediti v/clienti"));
    {
        // One script covers both refusals, so its texts pile up: after the second code the list
        // holds the two messages in order.
        ui::DialogScript script;
        gruppo->selectAll();
        QTest::keyClicks(gruppo, QStringLiteral("9"));
        QTest::keyClick(gruppo, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 9")});
        EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 1);
        // 20 is a supplier, "Verdi Srl". With group 1 chosen the code is looked up among
        // customers, where it does not exist.
        QTest::keyClicks(conto, QStringLiteral("20"));
        QTest::keyClick(conto, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), (QStringList{QStringLiteral("Codice non trovato: 9"),
                                               QStringLiteral("Codice non trovato: 20")}));
        EXPECT_TRUE(form->DBLookupComboBox1->Value().isNull());
    }
    // The refused 20 may still stand in the field; selecting it first makes the new code replace
    // it.
    conto->selectAll();
    QTest::keyClicks(conto, QStringLiteral("10"));
    QTest::keyClick(conto, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Bianchi Mario"));
    QTest::mouseClick(form->Trova, Qt::LeftButton);
    ASSERT_TRUE(form->Query1->Active());
    EXPECT_EQ(form->Query1->RecordCount(), 1);
    EXPECT_EQ(form->Totali[4]->text(), QStringLiteral("100,00 D"));
    // Another group closes the list and empties the account; Alt+Down lists the groups, as F4
    // here is the window's own key.
    form->DBLookupComboBox3->setFocus();
    // The start of the name narrows the list before it is dropped down: of the groups just one
    // begins with "Debiti", and Return takes it.
    gruppo->selectAll();
    QTest::keyClicks(gruppo, QStringLiteral("Debiti"));
    QTest::keyClick(gruppo, Qt::Key_Down, Qt::AltModifier);
    QListWidget *lista = form->DBLookupComboBox3->List();
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->count(), 1);
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 2);
    EXPECT_FALSE(form->Query1->Active());
    EXPECT_TRUE(form->DBLookupComboBox1->Value().isNull());
    // The same code that was refused under group 1 is found now, as group 2 looks among the
    // suppliers.
    QTest::keyClicks(conto, QStringLiteral("20"));
    QTest::keyClick(conto, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Verdi Srl"));
    form->close();
}

// A single listed row is taken without selection; the journal window gets the payment and, once it
// is registered, closes. A registration that fails keeps it open with the payment.
TEST_F(ScadenzeFormTest, SingleRowBecomesAPaymentThatClosesOnlyWhenStored)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    QPointer<TRScadenze> form = Cerca();
    ASSERT_TRUE(form->Query1->Active());
    ASSERT_EQ(form->Query1->RecordCount(), 1);
    EXPECT_EQ(form->Totali[4]->text(), QStringLiteral("100,00 D"));
    EXPECT_EQ(form->Fido->text(), QStringLiteral("5.000,00"));
    {
        ui::DialogScript script;
        // Nothing is selected, yet no question or refusal appears: a list of one row leaves no
        // doubt about what is to be paid.
        form->Registra1Click();
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('\n')).toStdString();
    }
    QPointer<TFPrimanota> journal = Giornale(*form);
    ASSERT_FALSE(journal.isNull());
    EXPECT_TRUE(journal->isVisible());
    // The search list closes once its row has been handed over, so the same due date cannot be
    // taken twice from a stale list.
    EXPECT_FALSE(form->Query1->Active());
    // The payment arrives already balanced: 100 to credit on the customer, 100 to debit on 6/601.
    EXPECT_EQ(Linee(*journal->Movimento),
              (QList<Linea>{{"A", 100, 1, 10, QStringLiteral("Saldo Fattura Nr. 7 del 01/03/2026")},
                            {"D", 100, 6, 601, testi::PagamentiDiversi}}));

    Exec(QStringLiteral("CREATE EXCEPTION V2K_TEST_GUASTO 'Guasto di prova'"));
    // Makes the server refuse each new row of REGISTRO, so that the registration fails at the
    // store itself and not in a check of the window.
    Exec(QStringLiteral("CREATE TRIGGER V2K_TEST_GUASTO FOR REGISTRO BEFORE INSERT AS BEGIN EXCEPTION "
                        "V2K_TEST_GUASTO; END"));
    {
        ui::DialogScript script;
        EXPECT_FALSE(journal->Button1Click());
    }
    // deleteLater takes effect when its event is delivered. Sending these events here means that a
    // journal wrongly closed would already be gone, and the pointer test below would notice.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(journal.isNull());
    EXPECT_EQ(Linee(*journal->Movimento).size(), 2);
    Exec(QStringLiteral("DROP TRIGGER V2K_TEST_GUASTO"));
    // The same window and the same entry are tried again once the trigger is dropped; nothing is
    // typed a second time.
    EXPECT_TRUE(journal->Button1Click());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(journal.isNull());
    // Paid in full, 100 of 100, the due date is removed and not left at zero.
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD = 900000")), 0);
    // Back in the window: the focus on "Partita", the emptied list's totals at zero.
    QWidget *fuoco = form->focusWidget();
    // The focus may rest on the code field or on the edit inside it; both count as being on
    // "Partita".
    EXPECT_TRUE(fuoco == form->DBLookupComboBox1 || form->DBLookupComboBox1->isAncestorOf(fuoco));
    EXPECT_EQ(form->Totali[4]->text(), QStringLiteral("0,00 A"));
}

TEST_F(ScadenzeFormTest, BalanceQuestionAndRefusals)
{
    FatturaCliente(9000, 90000, 200, {100, 100}, 900000);
    m_dati->Preferiti->Edit();
    // With this preference on, the window asks whether to balance the payment before it opens the
    // journal.
    m_dati->Preferiti->FieldByName(QStringLiteral("AvvisaPagamenti")).SetAsBoolean(true);
    m_dati->Preferiti->Post();
    QPointer<TRScadenze> form = Cerca();
    ASSERT_EQ(form->Query1->RecordCount(), 2);
    {
        ui::DialogScript script;
        form->Registra1Click(); // two rows, none selected
        EXPECT_EQ(script.Texts(), QStringList{testi::NessunaScadenza});
        EXPECT_EQ(Giornale(*form), nullptr);
    }
    // The selection is made once and must outlive the cancelled question: the second
    // Registra1Click below uses the same two rows.
    Seleziona(*form->DBGrid1, {0, 1});
    {
        ui::DialogScript script;
        // Cancel gives up the payment altogether, unlike No, which goes on without the balancing
        // line.
        script.Answer(ui::mrCancel);
        form->Registra1Click();
        // The amount asked about is the entry's imbalance: two credits of 100 against no debit
        // give -200,00.
        EXPECT_EQ(script.Texts(), QStringList{testi::DomandaBilancio(QStringLiteral("-200,00"))});
        EXPECT_EQ(Giornale(*form), nullptr);
    }
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        form->Registra1Click();
        TFPrimanota *journal = Giornale(*form);
        ASSERT_NE(journal, nullptr);
        // One line of 100 for each due date and no cash line, which leaves the 200 checked next.
        EXPECT_EQ(Linee(*journal->Movimento).size(), 2); // not balanced
        EXPECT_DOUBLE_EQ(journal->Movimento->SaldoMovimento.ToDouble(), 200);
    }
}

TEST_F(ScadenzeFormTest, CarrierWindowRefusesWithoutCarrierOrSelection)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    // There is no WHERE, as the invoice created above is the one to prepare. It goes to customer
    // 10 by carrier 20, the supplier "Verdi Srl", with 2 packages.
    Exec(QStringLiteral("UPDATE FATTURE SET CODICE = 10, VETTORE = 20, TRASPORTOMEZZO = 'Vettore', "
                        "CONTRASSEGNO = 100, COLLI = 2"));
    QPointer<TRVettori> form = new TRVettori(nullptr);
    form->show();
    form->MaskEdit1->setText(QStringLiteral("01/01/2026"));
    form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
    {
        ui::DialogScript script;
        // The dates are filled in, so the missing carrier is the one reason left for refusing; the
        // list stays closed.
        form->Cerca();
        EXPECT_EQ(script.Texts(), QStringList{testi::NessunVettore});
        EXPECT_FALSE(form->Query1->Active());
    }
    // The carrier typed by name in the shown window, then "&Trova".
    QTest::keyClicks(form->DBLookupComboBox1->CodeEdit(), QStringLiteral("Verd"));
    // Return turns the typed beginning "Verd" into the carrier's code 20.
    QTest::keyClick(form->DBLookupComboBox1->CodeEdit(), Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 20);
    QTest::mouseClick(form->Trova, Qt::LeftButton);
    ASSERT_EQ(form->Query1->RecordCount(), 1);
    EXPECT_EQ(form->Totale->text(), QStringLiteral("100,00 D"));
    // The column is looked up by its heading, so the check does not depend on the order of the
    // columns. The 2 packages are shown as "2,00", in the session's quantity format.
    QAbstractItemModel *righe = form->DBGrid1->model();
    for (int colonna = 0; colonna < righe->columnCount(); ++colonna)
        if (righe->headerData(colonna, Qt::Horizontal).toString() == QStringLiteral("Colli")) {
            EXPECT_EQ(righe->index(0, colonna).data().toString(), QStringLiteral("2,00"));
        }
    {
        ui::DialogScript script;
        form->Registra1Click(); // the single row is not taken by itself here
        EXPECT_EQ(script.Texts(), QStringList{testi::NessunaScadenza});
        EXPECT_TRUE(form->findChildren<TFPrimanota *>().isEmpty());
    }
    // With the row selected the same button goes through and opens a single journal as the
    // window's child.
    Seleziona(*form->DBGrid1, {0});
    form->Registra1Click();
    const auto journals = form->findChildren<TFPrimanota *>();
    ASSERT_EQ(journals.size(), 1);
    // The balancing line comes last, and its text names the carrier that was chosen by code.
    EXPECT_EQ(Linee(*journals.at(0)->Movimento).back().descrizione,
              QStringLiteral("Incasso tramite Verdi Srl"));
}

// A code typed and searched at once by "&Trova"'s key is the code searched. Qt's mnemonic clicks
// the button and leaves the focus in the field, where the code is still being typed; before, the
// carrier window said none was chosen and the due-dates window listed nothing for the account.
TEST_F(ScadenzeFormTest, ACodeTypedThenTrovaByItsKeyIsSearched)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    Exec(QStringLiteral(
        "UPDATE FATTURE SET CODICE = 10, VETTORE = 20, TRASPORTOMEZZO = 'Vettore', CONTRASSEGNO = 100"));
    {
        QPointer<TRVettori> form = new TRVettori(nullptr);
        form->show();
        ASSERT_TRUE(test::Activated(form));
        form->MaskEdit1->setText(QStringLiteral("01/01/2026"));
        form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
        QLineEdit *codice = form->DBLookupComboBox1->CodeEdit();
        codice->setFocus();
        // No Return follows: the code is in the field as typed, not yet looked up.
        QTest::keyClicks(codice, QStringLiteral("20"));
        ui::DialogScript script;
        // click() fires the button without moving the focus, so the field gets no focus-out to
        // complete the code; the search has to take it up by itself.
        form->Trova->click();
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(form->Query1->Active());
        EXPECT_EQ(form->Query1->RecordCount(), 1);
        // The window has no owner to delete it, and it must be gone before the second one is
        // activated.
        delete form.data();
    }
    {
        // Opened on group 1 with account 0, that is without an account, so the 10 typed below is
        // the sole source of the one searched.
        QPointer<TRScadenze> form = TRScadenze::ApriPerConto(nullptr, 1, 0);
        ASSERT_TRUE(test::Activated(form));
        form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
        QLineEdit *partita = form->DBLookupComboBox1->CodeEdit();
        partita->setFocus();
        QTest::keyClicks(partita, QStringLiteral("10"));
        ui::DialogScript script;
        form->Trova->click();
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(form->Query1->Active());
        EXPECT_EQ(form->Query1->RecordCount(), 1);
        delete form.data();
    }
}

TEST_F(ScadenzeFormTest, ReportPrintsTheListWithItsTotals)
{
    // The reports are registered once for the whole process; another test may have done it
    // already.
    if (!app::IsRegistered(27)) bookkeeping::RegisterScadenzeReports();
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    Exec(QStringLiteral("UPDATE SCADENZE SET POSTIT = 'Telefonare prima' WHERE SERIESCAD = 900000"));
    // The customer is also the supplier 20, who is owed 70.
    Exec(QStringLiteral(
        "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG) VALUES (9100, 'EUR', 'Documento')"));
    // A credit of 70 on account 2/20 makes the supplier's side of the same person: what is owed to
    // him, against the 100 he owes.
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (91000, 9100, 2, 20, 'A', 70)"));
    // The due date is tied to that line by PROTOCOLLO and SERIEPRIMA; its NOTE is the text
    // expected at the end of the printed row.
    Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, NOTE) "
                        "VALUES (910000, 9100, 91000, '2026-05-01', 70, 'Acconto')"));
    QPointer<TRScadenze> form = Cerca();
    // The customer's own 100 and the supplier's 70, brought in through CIRCOLARITA.
    ASSERT_EQ(form->Query1->RecordCount(), 2);

    app::ReportContext context;
    // The report takes its data from the window that owns it, so the list must have been searched
    // before the report is opened.
    context.owner = form;
    const app::ReportJob job = app::OpenReport(27, context);
    ASSERT_NE(job.report, nullptr);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("scadenze.pdf"));
    rep::ExportPdf(rep::Prepare(*job.report), pdf);
    QProcess pdftotext;
    // The PDF is read back by the external program pdftotext, which must be installed. "-layout"
    // keeps the columns of a row on one line, and the final "-" sends the text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    QStringList printed;
    // Runs of spaces used for alignment are reduced to one and blank lines dropped, so that an
    // expected row can be written with single spaces.
    for (const QString &line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty()) printed.append(line.simplified());
    const QString text = printed.join(QLatin1Char('\n'));
    for (const char *expected :
         {"Partite in Scadenza", "Crediti v/clienti", "Bianchi Mario", "0577 1234 333 987",
          "Via Roma 1 Siena", "Al 31/12/2026 - Divisa Euro",
          "01/04/2026 100,00 Fattura 7 01/03/2026 Telefonare prima", "01/05/2026 \u221A 70,00 Acconto",
          "Totale Scadenze 100,00 D", "Totale Circolarità -70,00 A", "Partite sospese -0,00 A",
          "Esposizione 30,00 D", "Netto Scadenze 30,00 D", "Fido Accordato 5.000,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
} // namespace test
