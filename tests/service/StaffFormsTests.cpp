// The staff forms driven as a user does: keys and clicks on the shown windows, checked in the
// database.

#include "StaffFixture.h"

#include "app/Assistenza.h"
#include "app/Commands.h"
#include "masterdata/RClienti.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "service/Griglie.h"
#include "service/Lavori.h"
#include "service/Personale.h"
#include "service/Presenze.h"
#include "service/RPresenze.h"
#include "service/Service.h"
#include "service/Tariffe.h"
#include "support/Pdf.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace test {
namespace {

// Finds the edit by the database field it is bound to, ignoring case, so tests need no member name
// for it. Edits without a field are skipped. The result is nullptr when no edit matches, and the
// callers use it unchecked, so the field must be one the form shows in a DBEdit.
template <class Form> ui::DBEdit *Campo(Form &form, const QString &campo)
{
    for (ui::DBEdit *edit : form.template findChildren<ui::DBEdit *>())
        if (edit->GetField() != nullptr &&
            edit->GetField()->FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            return edit;
    return nullptr;
}

// Adds to the staff data what the forms need to run as in the program: their commands and reports
// registered. Tests reach the windows through Foglio or by creating them, then compare what the
// controls show with what the database holds.
class StaffFormsTest : public PresenzeTest {
protected:
    void SetUp() override
    {
        PresenzeTest::SetUp();
        // Runs again before each test, which repeated registration allows. Without it the command
        // registry and the report codes used below would have nothing of this module to find.
        service::RegisterServiceForms();
        service::RegisterServiceReports();
    }
    void TearDown() override
    {
        // This hook is not part of the fixture object, so a value left in it would outlive the
        // test and reach the next one. It is emptied while the base fixture is still up.
        app::Assistenza::NuovoPersonale = {};
        PresenzeTest::TearDown();
    }
    // The attendance sheet of `giorno`, shown with the keyboard.
    static TFPresenze *Foglio(const QDate &giorno)
    {
        // The form has no parent. The day is set before the window is shown, so callers can look
        // at Table1 as soon as they get the form back.
        auto *form = new TFPresenze(nullptr);
        form->SetData(giorno);
        ShowActive(form);
        return form;
    }
};

// Just the code and the description are typed. Type 0, currency EUR and amount 0 must come from
// the defaults of a new record, and the code typed in lower case must be stored as TX1.
TEST_F(StaffFormsTest, ANewRateIsAFullRateOfZeroInTheCompanyCurrency)
{
    auto *form = new TFTariffe(nullptr);
    ShowActive(form);
    Key(Qt::Key_Insert);
    form->DBEdit1->setFocus();
    Type(QStringLiteral("tx1"));
    Campo(*form, QStringLiteral("DESC_TAR"))->setFocus();
    Type(QStringLiteral("Trasferta"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // The columns are joined into one text so that a single comparison covers them. The long row
    // of zeros is how the database writes this numeric zero when it is joined to text.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT TIPO_TAR || '/' || DIV_TAR || '/' || VAL_TAR || '/' || DESC_TAR FROM "
                             "TARIFFE WHERE COD_TAR = 'TX1'"))
            .toString(),
        QStringLiteral("0/EUR/0.000000000000000/Trasferta"));

    // Typing starts the edit; the type list follows the rate and its choice is stored.
    ASSERT_TRUE(form->Tariffe->Locate(QStringLiteral("COD_TAR"), QStringLiteral("TX1")));
    // The rate was stored with type 0, so this caption is the list's entry for that type.
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("Tariffa Intera"));
    form->ComboBox1->setFocus();
    // One step down the list goes from type 0 to type 1, the value read back below.
    Key(Qt::Key_Down);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(Value(QStringLiteral("SELECT TIPO_TAR FROM TARIFFE WHERE COD_TAR = 'TX1'")).toInt(), 1);

    // The list of the same type: the hourly rates only.
    ASSERT_TRUE(form->Tariffe->Locate(QStringLiteral("COD_TAR"), QStringLiteral("ORA")));
    // The current rate is put on ORA first because "same type" is measured against it: its type 1
    // is what the list is then narrowed to.
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QTest::mouseClick(form->RadioStessoTipo, Qt::LeftButton);
    QStringList visti;
    for (int riga = 0; riga < form->DBGrid1->model()->rowCount(); ++riga)
        visti << form->DBGrid1->model()->index(riga, 0).data().toString();
    // TX1 is in the list because its type was changed to 1 above; Giornata, of type 0, and the
    // rates of types 2 to 4 stay out. Comparing whole lists also fixes the order of the rows.
    EXPECT_EQ(visti, (QStringList{QStringLiteral("Ora ordinaria"), QStringLiteral("Trasferta")}));
    QTest::mouseClick(form->Button5, Qt::LeftButton);
}

// The fields are walked as they stand: Tab from "Tipo" reaches "Importo", so the amount typed
// there is the rate's and the currency stays the company's.
TEST_F(StaffFormsTest, AnAmountTypedAfterTabFromTheTypeIsTheRates)
{
    auto *form = new TFTariffe(nullptr);
    ShowActive(form);
    Key(Qt::Key_Insert);
    form->DBEdit1->setFocus();
    Type(QStringLiteral("TB1"));
    Campo(*form, QStringLiteral("DESC_TAR"))->setFocus();
    Type(QStringLiteral("Montaggio"));
    form->ComboBox1->setFocus();
    // No field is given the focus by hand after this Tab: where the amount lands depends on the
    // tab order alone.
    Key(Qt::Key_Tab);
    // The amount is typed with a decimal comma, as the user writes it, and must be read back as
    // 12.5.
    Type(QStringLiteral("12,50"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT VAL_TAR FROM TARIFFE WHERE COD_TAR = 'TB1'")).toDouble(),
                     12.5);
    // The currency is checked as well as the amount, because a Tab that stopped there would have
    // put the typed digits into it.
    EXPECT_EQ(Value(QStringLiteral("SELECT DIV_TAR FROM TARIFFE WHERE COD_TAR = 'TB1'")).toString(),
              QStringLiteral("EUR"));
    QTest::mouseClick(form->Button5, Qt::LeftButton);
}

// Guards against a stale rate list. The worker form is opened and closed once so that its rates
// have been read, then a rate is added in the other editor, and a second worker form must offer it
// without a restart or a manual refresh.
TEST_F(StaffFormsTest, ARateConfirmedInItsEditorIsAWorkersChoiceAtOnce)
{
    // Recognises the rate list by its content, a combo that offers "Ora ordinaria", so the test
    // doesn't depend on the control's name. It gives nullptr when no combo has that entry, for
    // instance when the list was not filled.
    auto tariffaStandard = [](TFPersonale &form) {
        for (ui::DBLookupCombo *box : form.findChildren<ui::DBLookupCombo *>())
            if (box->findText(QStringLiteral("Ora ordinaria")) >= 0) return box;
        return static_cast<ui::DBLookupCombo *>(nullptr);
    };
    // The clerk looks at the workers first: their rate list is read.
    auto *prima = new TFPersonale(nullptr);
    ShowActive(prima);
    // Shows that the rates really were loaded in this first form; otherwise the second one would
    // be reading them for the first time and the test would prove nothing about refreshing.
    ASSERT_NE(tariffaStandard(*prima), nullptr);
    QTest::mouseClick(prima->Button5, Qt::LeftButton);

    auto *tariffe = new TFTariffe(nullptr);
    ShowActive(tariffe);
    Key(Qt::Key_Insert);
    tariffe->DBEdit1->setFocus();
    Type(QStringLiteral("NUO"));
    Campo(*tariffe, QStringLiteral("DESC_TAR"))->setFocus();
    Type(QStringLiteral("Nuova tariffa"));
    QTest::mouseClick(tariffe->Button2, Qt::LeftButton);
    QTest::mouseClick(tariffe->Button5, Qt::LeftButton);

    auto *form = new TFPersonale(nullptr);
    ShowActive(form);
    ui::DBLookupCombo *standard = tariffaStandard(*form);
    ASSERT_NE(standard, nullptr);
    // findText gives the position of the entry, or -1 when it is missing, so 0 or more means the
    // new rate can be chosen.
    EXPECT_GE(standard->findText(QStringLiteral("Nuova tariffa")), 0);
    QTest::mouseClick(form->Button5, Qt::LeftButton);
}

// The window opens on the name; Tab from it goes on to the address below, not back to the number
// left of the name, so each value typed keeps its own field.
TEST_F(StaffFormsTest, AWorkerTypedWithTabKeepsEachValueInItsOwnField)
{
    auto *form = new TFPersonale(nullptr);
    ShowActive(form);
    // The focus is checked before Insert is pressed, since it is the opening of the window that is
    // tested here.
    ASSERT_EQ(QApplication::focusWidget(), form->DBEdit2);
    Key(Qt::Key_Insert);
    // Insert may leave the focus elsewhere, so the walk is started from the name again.
    form->DBEdit2->setFocus();
    Type(QStringLiteral("Bianchi Marco"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("Via Roma 1"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("00100"));
    // The number is reached with the mouse and filled last, because the Tab path walked here runs
    // from name to address to postcode and does not pass through it.
    QTest::mouseClick(Campo(*form, QStringLiteral("ID_CLI")), Qt::LeftButton);
    Type(QStringLiteral("M9"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // The separators show which field each value ended in. In SQL a NULL makes the whole joined
    // text NULL, so a field left empty fails the comparison too.
    EXPECT_EQ(Value(QStringLiteral("SELECT ID_CLI || '|' || INDIRIZZO || '|' || CAP FROM PERSONALE "
                                   "WHERE NOMINATIVO = 'Bianchi Marco'"))
                  .toString(),
              QStringLiteral("M9|Via Roma 1|00100"));
    QTest::mouseClick(form->Button5, Qt::LeftButton);
}

// A drop-down of the worker shown opens by a click or by Alt+Down, and the record goes into edit,
// as typing in its fields does.
TEST_F(StaffFormsTest, TheDropDownsOfTheWorkerShownOpenByClickOrAltDown)
{
    auto *form = new TFPersonale(nullptr);
    ShowActive(form);
    ASSERT_FALSE(form->Personale->IsEmpty());
    ui::DBLookupCombo *box = nullptr;
    // There is no break, so the last match is used. A combo without entries or on a hidden part of
    // the form would not do, since its list could not be seen to open.
    for (ui::DBLookupCombo *b : form->findChildren<ui::DBLookupCombo *>())
        if (b->count() > 0 && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    for (const char *how : {"click", "Alt+Down"}) {
        SCOPED_TRACE(how);
        // Each way has to start from a record that is not in edit, or the change of state checked
        // below would prove nothing. The Cancel at the end of the loop restores this for the next
        // pass.
        ASSERT_EQ(form->Personale->State(), db::DataSetState::Browse);
        if (QLatin1String(how) == QLatin1String("click")) {
            QTest::mouseClick(box, Qt::LeftButton);
        } else {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        }
        EXPECT_EQ(form->Personale->State(), db::DataSetState::Edit);
        EXPECT_TRUE(box->view()->isVisible());
        // The list is closed before the edit is cancelled, so that the second pass opens it anew.
        box->hidePopup();
        form->Personale->Cancel();
    }
    delete form;
}

// Follows a worker from the search window to the entry form and back: the search opens the form,
// the new worker is stored there, and closing the form must hand that worker to the search as if
// it had been picked from its list.
TEST_F(StaffFormsTest, AWorkerEnteredFromTheNameSearchIsItsChoice)
{
    TRClienti search(nullptr);
    // Set before the window is shown, since it tells the search which archive to work on.
    search.Archivio = QStringLiteral("Personale");
    ShowActive(&search);
    // Both buttons must be usable for this archive: this one opens the entry form, the other
    // prints the list.
    ASSERT_TRUE(search.BitBtn4->isEnabled());
    ASSERT_TRUE(search.BitBtn2->isEnabled());
    QTest::mouseClick(search.BitBtn4, Qt::LeftButton);
    // The search opens the form itself, so the test gets hold of it through the global pointer.
    TFPersonale *form = FPersonale;
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    Campo(*form, QStringLiteral("ID_CLI"))->setFocus();
    Type(QStringLiteral("M9"));
    Campo(*form, QStringLiteral("NOMINATIVO"))->setFocus();
    Type(QStringLiteral("Blu Aldo"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // The insert leaves COD_CLI to the program or the database, so it is read back by name. A
    // missing row would convert to 0, which the check below stops on.
    const int nuovo =
        Value(QStringLiteral("SELECT COD_CLI FROM PERSONALE WHERE NOMINATIVO = 'Blu Aldo'")).toInt();
    ASSERT_GT(nuovo, 0);
    // The form is put on the new worker before it closes, because the worker current at that
    // moment is the one the search takes over.
    ASSERT_TRUE(form->Personale->Locate(QStringLiteral("COD_CLI"), nuovo));
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    EXPECT_EQ(search.CodCliScelto, nuovo);
    // Accepted means that the search has closed itself with a result; no button of its own was
    // clicked for that.
    EXPECT_EQ(search.result(), QDialog::Accepted);
}

// A third worker shares the rate ORA with the first, so a correct printout has two names out of
// three, and a selection by current worker would be told apart from a selection by rate.
TEST_F(StaffFormsTest, ResourcesOfTheCurrentRatePrintOnlyThoseWorkers)
{
    Exec(QStringLiteral(
        "INSERT INTO PERSONALE (ID_CLI, NOMINATIVO, COD_TAR, IBAN) VALUES ('M3', 'Viola Rita', "
        "'ORA', 'IT60X0542811101000000123456')"));
    auto *form = new TFPersonale(nullptr);
    ShowActive(form);
    // Worker 1 has the rate ORA, and the current record decides which rate is printed.
    ASSERT_TRUE(form->Personale->Locate(QStringLiteral("COD_CLI"), 1));
    QString stampato;
    ui::ModalDriver driver;
    // The expectation is set before the key is sent: the print dialog is modal, so the key press
    // does not return until the handler has dismissed it. The report text is taken inside the
    // handler, while the dialog that owns the report exists.
    driver.Expect<TQRDialog>([&stampato](TQRDialog &dialog) {
        stampato = TestoReport(40, &dialog);
        dialog.reject();
    });
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(stampato.contains(QStringLiteral("Neri Luca"))) << stampato.toStdString();
    EXPECT_TRUE(stampato.contains(QStringLiteral("IT60X0542811101000000123456")));
    EXPECT_FALSE(stampato.contains(QStringLiteral("Gialli Ugo")));
    EXPECT_TRUE(stampato.contains(QStringLiteral("Elenco Nominativi Personale")));
    // The form still holds the full list of workers: the choice made for printing must not stay on
    // it as a filter.
    EXPECT_EQ(form->Personale->RecordCount(), 3);
    QTest::mouseClick(form->Button5, Qt::LeftButton);
}

// Walks a whole day through the sheet: one row already in the database and two entered by
// keyboard, an hourly one and a payment. It checks the prices, the running total in MaskEdit2 and
// the rows written at the end.
TEST_F(StaffFormsTest, TheSheetPricesTypedSpansAndWritesTheDayBack)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 2, QStringLiteral("GIO"), 100, QStringLiteral("USD"));
    TFPresenze *form = Foglio(giorno);
    ASSERT_EQ(form->Table1->RecordCount(), 1);
    // The total is in euro: the row of 100 dollars counts as 80,00, a factor of 0.8 in this
    // archive.
    EXPECT_EQ(form->MaskEdit2->text(), QStringLiteral("80,00"));

    ui::ModalDriver driver;
    // Queues the answers to the two pickers in the order in which the sheet opens them, worker
    // first and rate second. It must be called before the Return that opens them. The handlers run
    // after this function has returned, so they keep their own copies of the arguments.
    auto scegli = [&driver](int lavoratore, const QString &tariffa) {
        driver.Expect<TRClienti>([lavoratore](TRClienti &ricerca) {
            ricerca.CodCliScelto = lavoratore;
            ricerca.accept();
        });
        driver.Expect<TRicTar>([tariffa](TRicTar &picker) {
            // The entry is found by the code stored with it, not by the description shown.
            picker.DBLookupComboBox1->setCurrentIndex(picker.DBLookupComboBox1->findData(tariffa));
            QTest::mouseClick(picker.BitBtn1, Qt::LeftButton);
        });
    };
    form->DBGrid1->setFocus();
    // An hourly span of 08.30-17.00 at 10.
    Key(Qt::Key_Down);
    // Down from the last row has begun a new one, which still needs a worker and a rate.
    scegli(1, QStringLiteral("ORA"));
    Key(Qt::Key_Return);
    Type(QStringLiteral("08.30"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("17.00"));
    Key(Qt::Key_Tab);
    // The first Tab leaves the end time and reaches the amount; this second one moves on from the
    // amount.
    Key(Qt::Key_Tab);
    // From 08.30 to 17.00 is 8.5 hours, and 8.5 times 10 is 85. The total then goes from 80 to
    // 165.
    EXPECT_DOUBLE_EQ(form->Table1->FieldByName(QStringLiteral("IMPORTO")).AsFloat(), 85);
    EXPECT_EQ(form->MaskEdit2->text(), QStringLiteral("165,00"));
    // A payment typed as 50 is negative and outside the cost.
    Key(Qt::Key_Down);
    scegli(1, QStringLiteral("PAG"));
    Key(Qt::Key_Return);
    // The times are passed over without typing, so the payment keeps the start and end of a new
    // row, read back below as 00.00-00.00.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Type(QStringLiteral("50"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_DOUBLE_EQ(form->Table1->FieldByName(QStringLiteral("IMPORTO")).AsFloat(), -50);
    EXPECT_EQ(form->MaskEdit2->text(), QStringLiteral("165,00"));

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // The row that was 100 USD comes back as 80.00 EUR, so the day is written in the company
    // currency even for rows nobody touched. Sorting by SERIE shows that the rows keep the order
    // they had in the sheet.
    EXPECT_EQ(
        Value(QStringLiteral(
                  "SELECT LIST(COD_TAR || '=' || CAST(IMPORTO AS NUMERIC(9,2)) || ' ' || DIVISA || ' "
                  "' || INIZIO || '-' || FINE, ', ') FROM (SELECT * FROM PRESENZE ORDER BY SERIE)"))
            .toString(),
        QStringLiteral("GIO=80.00 EUR 08.00-12.00, ORA=85.00 EUR 08.30-17.00, PAG=-50.00 EUR 00.00-00.00"));
    // Confirming also empties the sheet.
    EXPECT_EQ(form->Table1->RecordCount(), 0);
    QTest::mouseClick(form->BitBtnEsci, Qt::LeftButton);
}

// Tab from the notes goes to the worker of the next row, whether the note is being typed (its
// cell in edit) or its cell is only the current one; the note typed stays.
TEST_F(StaffFormsTest, TabFromTheNotesGoesToTheNextRowsWorker)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 1, QStringLiteral("ORA"), 40);
    Presenza(giorno, 2, QStringLiteral("GIO"), 100);
    TFPresenze *form = Foglio(giorno);
    ASSERT_EQ(form->Table1->RecordCount(), 2);
    ui::DBGrid *grid = form->DBGrid1;
    // Looks a column up by its title, so the test holds if the columns are moved. An unknown title
    // gives -1, which makes an invalid index.
    const auto colonna = [grid](const QString &titolo) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == titolo) return c;
        return -1;
    };
    // The first pass types a note; the second has an empty text, types nothing and tests Tab on a
    // cell that is merely current.
    for (const QString &nota : {QStringLiteral("al cantiere"), QString()}) {
        SCOPED_TRACE(nota.isEmpty() ? "cell only current" : "note being typed");
        form->Table1->First();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, colonna(QStringLiteral("Note"))));
        if (!nota.isEmpty()) {
            Type(nota);
            // Typing must have moved the focus from the grid to a cell editor, or this pass would
            // repeat the other case.
            ASSERT_NE(QApplication::focusWidget(), grid) << "typing opened no editor";
        }
        Key(Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().row(), 1);
        EXPECT_EQ(grid->currentIndex().column(), colonna(QStringLiteral("Nominativo")));
        // The data set has to follow the grid: row 1 belongs to worker 2, so moving the highlight
        // alone would not be enough.
        EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("COD_CLI")).AsInteger(), 2);
    }
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // The second pass went over the same cell without typing, so this also shows that it did not
    // clear the note.
    EXPECT_EQ(Value(QStringLiteral("SELECT NOTE FROM PRESENZE WHERE COD_CLI = 1")).toString(),
              QStringLiteral("al cantiere"));
    QTest::mouseClick(form->BitBtnEsci, Qt::LeftButton);
}

// The three rows fall before, inside and after the chosen period, so each goes into a different
// figure: 30 into the balance brought forward, 40 into the listed rows and the payment of 200 into
// the later payments.
TEST_F(StaffFormsTest, TheSummaryShowsTheBalanceAndLaterPaymentsOfAWorker)
{
    Presenza(QDate(2019, 2, 28), 1, QStringLiteral("ORA"), 30);
    Presenza(QDate(2019, 3, 1), 1, QStringLiteral("ORA"), 40);
    Presenza(QDate(2023, 6, 1), 1, QStringLiteral("PAG"), -200);
    auto *form = new TRPresenze(nullptr);
    form->SetDipendente(1);
    ShowActive(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" Riepilogo Competenze Personale"));
    form->MaskEdit1->setFocus();
    // Selecting the content first makes the typed digits replace it. Digits are enough, as the
    // mask supplies the separators.
    form->MaskEdit1->selectAll();
    Type(QStringLiteral("01032019"));
    form->MaskEdit2->setFocus();
    form->MaskEdit2->selectAll();
    Type(QStringLiteral("31122019"));
    QTest::mouseClick(form->BitBtnEsegui, Qt::LeftButton);
    // The balance is dated the day before the period starts: 01/03/2019 gives 28/02/2019.
    EXPECT_EQ(form->LabelRiporto->text(), QStringLiteral("Riporto al 28/02/2019"));
    EXPECT_EQ(form->ValoreRiporto->text(), QStringLiteral("30,00"));
    // Payments are stored as negative amounts but shown here without the sign: -200 becomes
    // 200,00.
    EXPECT_EQ(form->ValoreSuccessivi->text(), QStringLiteral("200,00"));
    EXPECT_EQ(form->LabelTotale->text(), QStringLiteral("Competenze al 31/12/2019"));
    // 30 brought forward plus 40 in the period makes 70. The payment of 2023 is shown beside the
    // total and not taken from it.
    EXPECT_EQ(form->ValoreTotale->text(), QStringLiteral("70,00"));
    EXPECT_EQ(form->Query1->RecordCount(), 1);
    // The printout is made from the form as it stands, with the form passed as its owner, so it
    // must carry the same dates and labels.
    const QString stampato = TestoReport(38, form);
    for (const char *atteso :
         {"Competenze Dipendente", "Neri Luca", "Dal 01/03/2019 Al 31/12/2019 - Divisa EUR",
          "Pagamenti Effettuati Successivamente", "Riporto al 28/02/2019"})
        EXPECT_TRUE(stampato.contains(QString::fromUtf8(atteso))) << atteso << "\n" << stampato.toStdString();
    // Run by Return and printed by Alt+S from the date: the date has the keyboard back afterwards,
    // which is not entering it, so the summary stays.
    ASSERT_TRUE(test::Activated(form));
    form->MaskEdit2->setFocus();
    QTest::keyClick(form->MaskEdit2, Qt::Key_Return);
    ASSERT_TRUE(form->Query1->Active());
    {
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([](TQRDialog &manager) { manager.reject(); });
        QTest::keyClick(form->MaskEdit2, Qt::Key_S, Qt::AltModifier);
        // The button's Alt+letter clicks it once its pressed look has been shown.
        EXPECT_TRUE(QTest::qWaitFor([&driver] { return !driver.ShownForms().isEmpty(); }));
        // Exactly one dialog must have appeared; a shortcut that fired twice would list two names.
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TQRDialog")});
    }
    // The focus comes back through the event queue, so it is waited for. Pending events are then
    // run, to give a wrongly triggered reset the chance to happen before the query is checked.
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->MaskEdit2->hasFocus(); }));
    QApplication::processEvents();
    EXPECT_TRUE(form->Query1->Active());
    EXPECT_EQ(form->ValoreTotale->text(), QStringLiteral("70,00"));
    // A date that is no date is refused where it was typed.
    ui::DialogScript script;
    // The answer is queued before the click, because the message box is modal and would otherwise
    // hold the test up.
    script.Answer(ui::mrOk);
    form->MaskEdit1->setFocus();
    form->MaskEdit1->selectAll();
    // These digits fit the mask, so the refusal has to come from the check of the date and not
    // from the input field.
    Type(QStringLiteral("32132019"));
    QTest::mouseClick(form->BitBtnEsegui, Qt::LeftButton);
    EXPECT_EQ(script.Last().text, QStringLiteral("'32/13/2019' non è una data valida"));
    // The earlier summary is closed too, so its figures don't stand beside dates they were not
    // computed for.
    EXPECT_FALSE(form->Query1->Active());
}

// The new job has the same description as L1, so the later steps find it by its code L3.
TEST_F(StaffFormsTest, ANewJobIsTypedAndConfirmed)
{
    auto *form = new TFLavori(nullptr);
    ShowActive(form);
    Key(Qt::Key_Insert);
    form->DBEdit1->setFocus();
    Type(QStringLiteral("L3"));
    Campo(*form, QStringLiteral("LAVORO"))->setFocus();
    Type(QStringLiteral("Muratura"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(Value(QStringLiteral("SELECT LAVORO FROM LAVORI WHERE ID_LAV = 'L3'")).toString(),
              QStringLiteral("Muratura"));

    // Typing into the shown job starts its edit; "&Conferma" stores the change.
    ASSERT_TRUE(form->Lavori->Locate(QStringLiteral("ID_LAV"), QStringLiteral("L3")));
    Campo(*form, QStringLiteral("LAVORO"))->setFocus();
    // The text goes after what is already in the field, and its leading space is what parts the
    // two words. Typing that replaced the content would store " portante" alone.
    Type(QStringLiteral(" portante"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(Value(QStringLiteral("SELECT LAVORO FROM LAVORI WHERE ID_LAV = 'L3'")).toString(),
              QStringLiteral("Muratura portante"));
    delete form;
}

// Covers the path from a typed date to a finished PDF. The attendance is on Monday 2 March 2026
// and the date typed is the Wednesday of that week, so the row is found only if the report widens
// the date to its week.
TEST_F(StaffFormsTest, WeeklyGridTypedDateRunsThroughThePrintManagerToPdf)
{
    Presenza(QDate(2026, 3, 2), 1, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L1"),
             QStringLiteral("08.00"), 1, QString(), 0, QStringLiteral("via Roma"));
    auto *form = new TRSettimanale(nullptr);
    ShowActive(form);
    // A date that is no date is refused at "&OK" and nothing prints.
    form->MaskEdit1->selectAll();
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("31/02/2026"));
    {
        // The inner block ends this script before the next one is created, so that the later
        // dialogs are answered by their own script.
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'31/02/2026' non è una data valida")});
    }
    form->MaskEdit1->selectAll();
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("04/03/2026"));
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("settimana.pdf"));
    ui::DialogScript script;
    // The file name is queued for the dialog that asks for it while the handler below prints to
    // PDF.
    script.Type(pdf);
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>(StampaSuPdf);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(driver.Pending(), 0);
    // Text taken from a PDF has spaces and line breaks that follow the layout. Reducing them to
    // single spaces lets the phrases below match.
    const QString testo = TestoPdf(pdf).simplified();
    // Wednesday 04/03 becomes Monday 02/03 to Saturday 07/03; Sunday is not part of the range.
    for (const char *atteso :
         {"Riepilogo Settimanale", "Dal 02/03/2026 al 07/03/2026", "Neri Luca", "via Roma"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    delete form;
}

// One worker has a memo on 4 March, the other has none on 5 March, so one cell of the month is to
// be framed in red. The report is prepared twice from the monthly form, to show that runs do not
// add up.
TEST_F(StaffFormsTest, MonthlyGridPrintsTheMonthWithRedFramesOnMemoDays)
{
    Presenza(QDate(2026, 3, 4), 1, QStringLiteral("ORA"), 0, QStringLiteral("EUR"), QString(),
             QStringLiteral("08.00"), 1, QStringLiteral("pioggia"));
    Presenza(QDate(2026, 3, 5), 1, QStringLiteral("GIO"), 0, QStringLiteral("USD"));
    auto *form = new TRMensile(nullptr);
    ShowActive(form);
    form->SpinEdit1->setValue(3);
    form->SpinEdit2->setValue(2026);
    // The upper limit moves with the current date, so it is computed here and not written as a
    // fixed year.
    EXPECT_EQ(form->SpinEdit2->maximum(), QDate::currentDate().year() + 10);
    int rosse = 0;
    QString stampato;
    ui::ModalDriver driver;
    // Capturing the local variables by reference works because the handler runs during the click
    // below, while they still exist.
    driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
        app::ReportContext context;
        context.owner = &dialog;
        const app::ReportJob job = app::OpenReport(39, context);
        ASSERT_NE(job.report, nullptr);
        const rep::PreparedReport pagine = rep::Prepare(*job.report);
        // The frame leaves no trace in the page text, so it is counted among the drawing
        // operations. An operation holds the index of its style, and the colour is read from
        // there. Text is left out, so red lettering does not count as a frame.
        for (const rep::DrawOp &op : pagine.pages.at(0).ops)
            if (op.kind != rep::OpKind::Text && qRed(pagine.styles.at(op.style).color) == 255 &&
                qGreen(pagine.styles.at(op.style).color) == 0)
                ++rosse;
        stampato = rep::PageText(pagine.pages.at(0));
        // What reaches the paper: the day's cell holds the whole rate code.
        const QString pdf = TestoStampato(pagine);
        EXPECT_TRUE(pdf.contains(QStringLiteral(" GIO"))) << pdf.toStdString();
        dialog.reject();
    });
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(stampato.contains(QStringLiteral("Marzo 2026"))) << stampato.toStdString();
    EXPECT_TRUE(stampato.contains(QStringLiteral("Gialli Ugo")));
    // At least one red operation, and no more than the four sides of one cell. Four lines drawn
    // round a second cell as well would give eight.
    EXPECT_GT(rosse, 0);
    EXPECT_LE(rosse, 4); // one cell's frame
    // A second run replaces the first.
    ui::ModalDriver secondo;
    secondo.Expect<TQRDialog>([](TQRDialog &dialog) { dialog.reject(); });
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    // Two rows after two runs: had the second been added to the first, there would be four.
    EXPECT_EQ(form->Table1->RecordCount(), 2);
}

} // namespace
} // namespace test

namespace test {
namespace {

// Confirming replaces the whole day in the database, so a filter that hides rows must not decide
// what is written. The second half checks that cancelling asks before it reads the day again.
TEST_F(StaffFormsTest, ConfirmingUnderAFilterWritesEveryRowAndCancelAsksFirst)
{
    const QDate giorno(2026, 3, 4);
    // The first row has amount 0 but is no activity, and the third is an activity with amount 7.
    // Each meets one condition only, so the count of 1 shows that both conditions apply together.
    Presenza(giorno, 1, QStringLiteral("ORA"), 0, QStringLiteral("EUR"), QString());
    Presenza(giorno, 1, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L1"));
    Presenza(giorno, 2, QStringLiteral("ATT"), 7, QStringLiteral("EUR"), QStringLiteral("L1"));
    TFPresenze *form = Foglio(giorno);
    // "movimenti non valorizzati" with "solo attività": the activity rows of amount 0 only.
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    for (QCheckBox *casella : {form->CheckNonValorizzati, form->CheckSoloAttivita}) {
        // The boxes are ticked with the space bar; nothing is filtered until the apply button is
        // clicked.
        casella->setFocus();
        Key(Qt::Key_Space);
    }
    QTest::mouseClick(form->BitBtnApplica, Qt::LeftButton);
    EXPECT_EQ(form->Table1->RecordCount(), 1);
    // The note typed into the one row shown, then confirmed: the hidden rows are written too.
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("scavo"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // Had only the visible row been written back, this would be 1.
    EXPECT_EQ(Count(QStringLiteral("PRESENZE")), 3);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT NOTE FROM PRESENZE WHERE COD_TAR = 'ATT' AND IMPORTO = 0")).toString(),
        QStringLiteral("scavo"));

    // "&Annulla" asks; Cancel keeps the sheet as it is, OK reads the day again.
    ui::DialogScript script;
    // The two answers are used up in order, one for each of the two clicks on the same button.
    script.Answer(ui::mrCancel).Answer(ui::mrOk);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(script.Last().text, QStringLiteral("Sei sicuro di voler annullare le modifiche efettuate ?"));
    // The confirmation above emptied the sheet, so an unchanged sheet is still an empty one.
    EXPECT_EQ(form->Table1->RecordCount(), 0);
    // The day has three rows in the database, of which the filter lets one through.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(form->Table1->RecordCount(), 1); // the filter still applies
    QTest::mouseClick(form->BitBtnEsci, Qt::LeftButton);
}

TEST_F(StaffFormsTest, MainWindowCommandsOpenTheStaffForms)
{
    // Creates a form the way the main window does, through the registry. A command that is not
    // registered gives nullptr, and the dynamic casts below then fail the test as well.
    auto crea = [](app::Command comando) {
        const app::FormCommand *form = app::CommandRegistry::Instance().Find(comando);
        return form ? form->create(nullptr) : nullptr;
    };
    // The form is created without a parent, so the unique_ptr is its owner.
    std::unique_ptr<QWidget> mensile(crea(app::Command::AttivitaMensile));
    ASSERT_NE(dynamic_cast<TRMensile *>(mensile.get()), nullptr);
    EXPECT_EQ(static_cast<TRMensile *>(mensile.get())->Modalita, QStringLiteral("Attività"));
    EXPECT_EQ(mensile->windowTitle(), QStringLiteral("Attività Mensili"));
    // The attendance data set is opened and put on a row of worker 2, because the next command
    // takes its worker from there.
    m_dati->Presenze->Open();
    Presenza(QDate(2026, 3, 4), 2, QStringLiteral("ORA"), 1);
    // The row was inserted by a separate statement after the data set had been opened, so it has
    // to be read again before it can become the current one.
    m_dati->Presenze->Refresh();
    m_dati->Presenze->First();
    std::unique_ptr<QWidget> personale(crea(app::Command::PresenzePersonale));
    auto *riepilogo = dynamic_cast<TRPresenze *>(personale.get());
    ASSERT_NE(riepilogo, nullptr);
    // The summary opens with worker 2 already chosen, taken from the current attendance row.
    EXPECT_EQ(riepilogo->DBLookupComboBox1->KeyValue().toInt(), 2);
    // These commands are just checked for being available; no form is created for them.
    for (app::Command c :
         {app::Command::AnagraficaPersonale, app::Command::TariffePaga, app::Command::TabellaLavori,
          app::Command::GestionePresenze, app::Command::PresenzeAziendale, app::Command::PresenzeMensile,
          app::Command::AttivitaSettimanale})
        EXPECT_TRUE(app::CommandRegistry::Instance().Available(c));
}

} // namespace
} // namespace test

namespace test {
namespace {

// Deleting in the sheet works differently from editing: a changed row waits for the confirmation,
// a deleted one leaves the database as soon as the question is answered.
TEST_F(StaffFormsTest, ADayOpenedFromTheSummaryLosesADeletedRowAtOnce)
{
    const QDate giorno(2019, 3, 5);
    // Both rows are on the same day, so the sheet opens on that day whichever row of the summary
    // is current.
    Presenza(giorno, 1, QStringLiteral("ORA"), 40);
    Presenza(giorno, 1, QStringLiteral("GIO"), 100, QStringLiteral("USD"));
    auto *riepilogo = new TRPresenze(nullptr);
    riepilogo->SetDipendente(1);
    ShowActive(riepilogo);
    riepilogo->MaskEdit1->setText(QStringLiteral("01/03/2019"));
    riepilogo->MaskEdit2->setText(QStringLiteral("31/03/2019"));
    QTest::mouseClick(riepilogo->BitBtnEsegui, Qt::LeftButton);
    ASSERT_EQ(riepilogo->Query1->RecordCount(), 2);
    QTest::mouseClick(riepilogo->BitBtnGiornata, Qt::LeftButton);
    // The summary creates the sheet, so the test reaches it through the global pointer.
    TFPresenze *foglio = FPresenze;
    ASSERT_NE(foglio, nullptr);
    EXPECT_EQ(foglio->Data(), giorno);
    ASSERT_EQ(foglio->Table1->RecordCount(), 2);
    // The sheet needs the keyboard before Ctrl+Delete is sent, since keys go to the focused
    // widget.
    ShowActive(foglio);
    foglio->DBGrid1->setFocus();
    ui::DialogScript script;
    script.Answer(ui::mrOk);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(script.Last().text, QStringLiteral("Eliminare il record?"));
    // Gone from the server before any confirmation.
    EXPECT_EQ(Count(QStringLiteral("PRESENZE")), 1);
    EXPECT_EQ(foglio->Table1->RecordCount(), 1);
    // The row of 40 euro was the current one and is gone; what remains is 100 dollars, or 80,00.
    // The total is worked out again without a confirmation.
    EXPECT_EQ(foglio->MaskEdit2->text(), QStringLiteral("80,00"));
}

} // namespace
} // namespace test

namespace test {
namespace {

// A wrong time must be stopped when the cell is left, before it reaches the record and the price
// computed from it.
TEST_F(StaffFormsTest, ATimeThatIsNoTimeOfDayIsRefusedAtTheCell)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 1, QStringLiteral("ORA"), 40);
    TFPresenze *form = Foglio(giorno);
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, 3)); // "Inizio"
    ui::DialogScript script;
    // Queued before the typing, as the message box opens during the Tab below.
    script.Answer(ui::mrOk);
    Type(QStringLiteral("25.00"));
    Key(Qt::Key_Tab);
    // Stops here when no message appeared, because the next check reads the last one.
    ASSERT_FALSE(script.Shown().empty());
    // Just the end of the message is compared; whatever introduces it may change.
    EXPECT_TRUE(script.Last().text.endsWith(QStringLiteral("'25.00' non è un orario valido")))
        << script.Last().text.toStdString();
    // The record keeps its earlier start, and the refused Tab has not added a row.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("INIZIO")).AsString(), QStringLiteral("08.00"));
    EXPECT_EQ(form->Table1->RecordCount(), 1);
}

} // namespace
} // namespace test

namespace test {
namespace {

// No name is typed in the search, so its list holds both workers of the fixture, and the printout
// must contain the two of them.
TEST_F(StaffFormsTest, TheNameSearchPrintsTheWorkersItLists)
{
    TRClienti search(nullptr);
    search.Archivio = QStringLiteral("Personale");
    ShowActive(&search);
    QString stampato;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&stampato](TQRDialog &dialog) {
        stampato = TestoReport(36, &dialog);
        dialog.reject();
    });
    QTest::mouseClick(search.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(stampato.contains(QStringLiteral("Neri Luca"))) << stampato.toStdString();
    EXPECT_TRUE(stampato.contains(QStringLiteral("Gialli Ugo")));
}

} // namespace
} // namespace test

namespace test {
namespace {

// Opens the job picker twice on the same row, once cancelled and once confirmed, to show that the
// picker starts from the row's job and that a choice reaches the row only through "&OK".
TEST_F(StaffFormsTest, TheJobPickerOfTheSheetPresetsTheRowsJobAndHandsBackTheChoice)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 1, QStringLiteral("ORA"), 40, QStringLiteral("EUR"), QStringLiteral("L2"));
    TFPresenze *form = Foglio(giorno);
    ASSERT_EQ(form->Table1->RecordCount(), 1);
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, 6)); // "Lavoro"

    ui::ModalDriver driver;
    // "&Annulla" leaves the row's job as it was.
    driver.Expect<TRicLav>([](TRicLav &picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Ricerca Lavori"));
        EXPECT_EQ(picker.DBLookupComboBox1->currentText(), QStringLiteral("Intonaco"));
        // The choice is changed before cancelling, so that there is something to discard. Without
        // this step a picker that wrongly handed its choice back would go unnoticed.
        QTest::keyClick(picker.DBLookupComboBox1, Qt::Key_Down);
        QTest::mouseClick(picker.BitBtn2, Qt::LeftButton);
    });
    // The jobs in description order: Down from "Intonaco" is "Muratura"; "&OK" keeps it.
    driver.Expect<TRicLav>([](TRicLav &picker) {
        ASSERT_EQ(picker.DBLookupComboBox1->count(), 2);
        EXPECT_EQ(picker.DBLookupComboBox1->itemText(0), QStringLiteral("Intonaco"));
        // The list has the focus on opening, so the user can choose with the arrow keys straight
        // away.
        EXPECT_EQ(picker.focusWidget(), picker.DBLookupComboBox1);
        QTest::keyClick(picker.DBLookupComboBox1, Qt::Key_Down);
        QTest::mouseClick(picker.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(picker.IdLavScelto, QStringLiteral("L1"));
    });
    // Uses up the first expectation, the cancelled picker. The second stays queued for the next
    // Return.
    Key(Qt::Key_Return);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("RIF_OP")).AsString(), QStringLiteral("L2"));
    // The current cell is set again so that the second Return starts from the job column wherever
    // the first left the grid.
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, 6));
    Key(Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    // L1 is "Muratura", the entry one step below "Intonaco".
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("RIF_OP")).AsString(), QStringLiteral("L1"));
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), 7) << "on to the notes";
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(Value(QStringLiteral("SELECT RIF_OP FROM PRESENZE")).toString(), QStringLiteral("L1"));
    QTest::mouseClick(form->BitBtnEsci, Qt::LeftButton);
}

// The "..." of a chooser's column opens that column's picker, as Enter there does; a picker left
// without a choice leaves the row as it was.
TEST_F(StaffFormsTest, EachChoosersColumnOpensItsPickerFromItsButton)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 1, QStringLiteral("ORA"), 40, QStringLiteral("EUR"), QStringLiteral("L2"));
    TFPresenze *form = Foglio(giorno);
    ASSERT_EQ(form->Table1->RecordCount(), 1);
    ui::DBGrid *grid = form->DBGrid1;
    // The columns are given by position and paired with the class name of the dialog each must
    // open.
    const struct {
        int colonna;
        const char *picker;
    } casi[] = {{1, "TRClienti"}, {2, "TRicTar"}, {6, "TRicLav"}, {8, "TRicRep"}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.picker);
        grid->setFocus();
        const QModelIndex cella = grid->model()->index(0, caso.colonna);
        grid->setCurrentIndex(cella);
        // Brings the cell into view first: the rectangle is used for a mouse click on the
        // viewport, which a column scrolled out of sight would miss.
        grid->scrollTo(cella);
        const QRect rect = grid->visualRect(cella);
        // A new driver for each pass, so the list of shown forms holds the picker of this column
        // alone.
        ui::ModalDriver driver;
        // This handler takes any dialog, so a wrong picker is closed as well and then reported by
        // the name check below.
        driver.Then([](QDialog &picker) { picker.reject(); });
        // The click lands 2 pixels inside the right edge at half height, where the cell's button
        // is. A click further left would only select the cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 2, rect.center().y()));
        EXPECT_EQ(driver.ShownForms(), QStringList{QString::fromLatin1(caso.picker)});
    }
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("RIF_OP")).AsString(), QStringLiteral("L2"));
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("COD_TAR")).AsString(), QStringLiteral("ORA"));
    QTest::mouseClick(form->BitBtnEsci, Qt::LeftButton);
}

// Compares the two views of the same period, on screen and in print. The rows are 40 and 30 at the
// hourly rate and a payment of -50, each from 08.00 to 12.00.
TEST_F(StaffFormsTest, TheSyntheticViewTotalsByRateAndPrintsThoseTotals)
{
    const QDate giorno(2019, 3, 5);
    Presenza(giorno, 1, QStringLiteral("ORA"), 40);
    Presenza(giorno.addDays(1), 1, QStringLiteral("ORA"), 30);
    Presenza(giorno.addDays(2), 1, QStringLiteral("PAG"), -50);
    auto *form = new TRPresenze(nullptr);
    form->SetDipendente(1);
    ShowActive(form);
    form->MaskEdit1->setFocus();
    form->MaskEdit1->selectAll();
    Type(QStringLiteral("01032019"));
    form->MaskEdit2->setFocus();
    form->MaskEdit2->selectAll();
    Type(QStringLiteral("31032019"));
    QTest::mouseClick(form->BitBtnEsegui, Qt::LeftButton);
    EXPECT_TRUE(form->DBGrid1->isVisible());
    EXPECT_TRUE(form->BitBtnGiornata->isEnabled());

    // On the button's indicator: a wide button takes clicks only on its indicator and caption.
    const auto indicatore = [](QRadioButton *b) { return QPoint(6, b->height() / 2); };
    QTest::mouseClick(form->RadioSintetico, Qt::LeftButton, {}, indicatore(form->RadioSintetico));
    EXPECT_TRUE(form->RadioSintetico->isChecked());
    EXPECT_TRUE(form->DBGrid2->isVisible());
    EXPECT_FALSE(form->DBGrid1->isVisible());
    EXPECT_FALSE(form->BitBtnGiornata->isEnabled());
    // One row per rate: the two hourly spans summed.
    QAbstractItemModel *righe = form->DBGrid2->model();
    // Three attendances give two rows, because 40 and 30 share a rate and are added up to 70.
    ASSERT_EQ(righe->rowCount(), 2);
    QStringList viste;
    for (int r = 0; r < righe->rowCount(); ++r) {
        QStringList celle;
        for (int c = 0; c < righe->columnCount(); ++c)
            celle << righe->index(r, c).data().toString();
        viste << celle.join(u'/');
    }
    // Sorted before comparing, so the test does not depend on the order in which the rates are
    // listed.
    viste.sort();
    EXPECT_EQ(viste, QStringList({QStringLiteral("Acconto/-50,00"), QStringLiteral("Ora ordinaria/70,00")}));
    // "&Giornata..." does nothing in this view.
    QTest::mouseClick(form->BitBtnGiornata, Qt::LeftButton);
    // With totals by rate there is no single day to open, so no sheet may have been created.
    EXPECT_EQ(FPresenze, nullptr);

    const QString stampato = TestoReport(38, form);
    // The tab stands between texts printed side by side, so each pair ties a total to its own
    // rate.
    for (const char *atteso : {"Operazione", "Ora ordinaria\t70,00", "Acconto\t-50,00"})
        EXPECT_TRUE(stampato.contains(QString::fromUtf8(atteso))) << atteso << "\n" << stampato.toStdString();
    EXPECT_FALSE(stampato.contains(QStringLiteral("05/03/2019"))) << "no rows one by one";

    QTest::mouseClick(form->RadioAnalitico, Qt::LeftButton, {}, indicatore(form->RadioAnalitico));
    EXPECT_TRUE(form->DBGrid1->isVisible());
    EXPECT_TRUE(form->BitBtnGiornata->isEnabled());
    // Row by row each span prints its minutes under "Min.", and the hours stand by their caption.
    const QString analitico = TestoReport(38, form);
    // A span of four hours is 240 minutes. The total of 12 hours comes from three rows of four,
    // the payment included, since the fixture gives it the same times.
    for (const char *atteso : {"05/03/2019", "Min.", "\t240\t", "12\tTot.Ore"})
        EXPECT_TRUE(analitico.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                   << analitico.toStdString();
    app::ReportContext contesto;
    contesto.owner = form;
    // The report is opened again because positions are needed now, and the text alone does not
    // hold them.
    const app::ReportJob job = app::OpenReport(38, contesto);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*job.report);
    // The totals stand at the end of the report, so they are looked for on the last page.
    const std::vector<rep::DrawOp> &ops = pagine.pages.back().ops;
    const auto didascalia = std::find_if(ops.begin(), ops.end(), [](const rep::DrawOp &op) {
        return op.kind == rep::OpKind::Text && op.text == QLatin1String("Tot.Ore");
    });
    const auto ore = std::find_if(ops.begin(), ops.end(), [](const rep::DrawOp &op) {
        return op.kind == rep::OpKind::Text && op.text == QLatin1String("12");
    });
    // Both texts must have been found before their positions are read through the iterators.
    ASSERT_TRUE(didascalia != ops.end() && ore != ops.end());
    // With right alignment the number ends at x plus w, which is the edge measured in the next
    // line. With any other alignment that sum would say nothing about where the digits end.
    EXPECT_EQ(rep::Align(ore->align), rep::Align::Right);
    EXPECT_LT(didascalia->x - (ore->x + ore->w), 5) << "the hours end by their caption";

    // Dates emptied after the search print nothing, never the mask's separators.
    form->MaskEdit1->setText(QString());
    form->MaskEdit2->setText(QString());
    const QString senzaDate = TestoReport(38, form);
    // The two spaces after each word are the ones that would stand on either side of a date.
    EXPECT_TRUE(senzaDate.contains(QStringLiteral("Dal  Al  - Divisa"))) << senzaDate.toStdString();
    EXPECT_FALSE(senzaDate.contains(QStringLiteral("//"))) << senzaDate.toStdString();
}

// The Post-it of a row the sheet only shows (not in edit) takes what is typed, and the day is
// written back with it.
TEST_F(StaffFormsTest, ThePostItOfARowNotInEditTakesTyping)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 2, QStringLiteral("GIO"), 100, QStringLiteral("EUR"));
    TFPresenze *form = Foglio(giorno);
    // The row must not be in edit at this point, since starting the edit by typing is what the
    // test is about.
    ASSERT_EQ(form->Table1->State(), db::DataSetState::Browse);
    form->DBGrid1->setFocus();
    Key(Qt::Key_F4);
    // F4 takes the focus from the grid to the memo. This must hold before typing, because the
    // letters go to the focused widget.
    ASSERT_TRUE(form->DBMemo1->hasFocus());
    Type(QStringLiteral("chiamare"));
    // The full word is compared, so the first letter, which starts the edit, must not get lost on
    // the way.
    EXPECT_EQ(form->DBMemo1->toPlainText(), QStringLiteral("chiamare"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    // The memo is read from the database as bytes and decoded as UTF-8 before it is compared.
    EXPECT_EQ(QString::fromUtf8(Value(QStringLiteral("SELECT MEMO FROM PRESENZE")).toByteArray()),
              QStringLiteral("chiamare"));
    QTest::mouseClick(form->BitBtnEsci, Qt::LeftButton);
}

} // namespace
} // namespace test
