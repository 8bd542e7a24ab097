// The model editor: confirmation checks, the question when an edited model is left, the
// profiles' locks and the shared model list after a confirm.

#include "DocumentFixture.h"

#include "app/Session.h"
#include "documents/Modelli.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ReadOnlyLook.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// A point on a box's mark, where a click ticks it.
QPoint Casella(const QWidget &box)
{
    // Half the height serves for both x and y because the mark sits at the left end of the box: in
    // a box 20 high and 150 wide the click lands at (10, 10), while the widget's centre, (75, 10),
    // would fall on the caption.
    return QPoint(box.height() / 2, box.height() / 2);
}

// Each test starts from the same three models, AAA and BBB unreserved and RIS reserved, and then
// drives a real form. Results are read back with SQL through Value, so a check on a stored value
// doesn't depend on what the form's own dataset shows.
class ModelliFormTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base one is called by hand, and
        // before the rows are added.
        DocumentTest::SetUp();
        Model(QStringLiteral("AAA"), QStringLiteral("Fattura"), {{"RISERVATO", "N"}});
        Model(QStringLiteral("BBB"), QStringLiteral("Bolla"), {{"RISERVATO", "N"}});
        // The one reserved model; the test of the locks relies on it being the third row that the
        // form must not show.
        Model(QStringLiteral("RIS"), QStringLiteral("Riservato"), {{"RISERVATO", "S"}});
    }
    // The form reads its surroundings as it opens, so a test puts extra rows and session flags in
    // place before calling this.
    TFModelli *Open()
    {
        auto *form = new TFModelli(nullptr);
        form->show();
        return form;
    }
    // Writes to the dataset field directly, past the controls and their key handling. The dataset
    // has to be in Insert or Edit by then; the callers see to that first.
    static void Type(TFModelli &form, const char *column, const QVariant &value)
    {
        form.Modelli->FieldByName(QLatin1String(column)).SetValue(value);
    }
};

TEST_F(ModelliFormTest, ConfirmRunsTheChecksThenCommitsAndRefreshesTheSharedList)
{
    TFModelli *form = Open();
    ASSERT_TRUE(form->DBNavigator1->BtnClick(ui::NavButton::Insert));
    Type(*form, "CODICE", QStringLiteral("NEW"));
    Type(*form, "DESCRIZIONE", QStringLiteral("Nuovo"));
    Type(*form, "NUMERAZIONE", QStringLiteral("S"));
    {
        // The block limits the script to the first confirm: its texts are those of the refusal
        // alone, caused by NUMERAZIONE "S" with PUNTATORE and SERIE still unset.
        ui::DialogScript script;
        form->Button1Click();
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Indicare puntatore e serie per questo modello.")});
    }
    // A refused confirm must neither post the row nor drop it. The dataset stays in Insert with
    // the typed values, so the test only adds the two missing columns and confirms again.
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Insert);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI WHERE CODICE = 'NEW'")).toInt(), 0);
    Type(*form, "PUNTATORE", QStringLiteral("Fattura"));
    Type(*form, "SERIE", QStringLiteral("B"));
    form->Button1Click();
    // The test never types MODULO, so finding "Standard" shows that a new model gets it without
    // the user's help.
    EXPECT_EQ(Value(QStringLiteral("SELECT MODULO FROM MODELLI WHERE CODICE = 'NEW'")).toString(),
              QStringLiteral("Standard"));
    // This is the shared dataset, not the form's own. The test doesn't refresh it, so the new code
    // can be found only if the confirm did.
    EXPECT_TRUE(m_dati->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("NEW")));

    // No Edit is called after the previous confirm: setting the logo has to be enough for the next
    // confirm to write it.
    form->ImpostaLogo(QStringLiteral("/tmp/logo.bmp"));
    form->Button1Click();
    EXPECT_EQ(Value(QStringLiteral("SELECT LOGO FROM MODELLI WHERE CODICE = 'NEW'")).toString(),
              QStringLiteral("/tmp/logo.bmp"));
}

// A box of a stored model takes no click while the model is only shown, and says so by its look;
// after "Modifica" (F3) a click marks it and the confirm stores it.
TEST_F(ModelliFormTest, ABoxLooksReadOnlyUntilModificaAndThenTakesTheClick)
{
    TFModelli *form = Open();
    // Qt fires shortcuts only in the active window, so the form must be active before F3 is sent.
    ASSERT_TRUE(test::Activated(form));
    ASSERT_TRUE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("AAA")));
    // Its page, by a click on the page's tab.
    const auto pagina = [form] {
        // The page is found by asking which one contains the box, so the test holds if the tabs
        // are reordered. isVisible is false for a widget on a page that isn't current, which makes
        // the returned value proof that the tab click worked.
        for (int i = 0; i < form->PageControl1->count(); ++i)
            if (form->PageControl1->widget(i)->isAncestorOf(form->CheckRiservato))
                QTest::mouseClick(form->PageControl1->tabBar(), Qt::LeftButton, {},
                                  form->PageControl1->tabBar()->tabRect(i).center());
        QApplication::processEvents();
        return form->CheckRiservato->isVisible();
    };
    ASSERT_TRUE(pagina());
    ASSERT_FALSE(form->CheckRiservato->isChecked());
    EXPECT_TRUE(ui::LooksReadOnly(*form->CheckRiservato)) << "it looks as if it took a click";
    // Both the box and the dataset are checked after this click, since a click could leave the box
    // clear and still start an edit.
    QTest::mouseClick(form->CheckRiservato, Qt::LeftButton, {}, Casella(*form->CheckRiservato));
    EXPECT_FALSE(form->CheckRiservato->isChecked());
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Browse);

    QTest::keyClick(form, Qt::Key_F3);
    ASSERT_EQ(form->Modelli->State(), db::DataSetState::Edit);
    // The page is chosen again so that the test doesn't depend on which one is current once
    // editing has begun.
    ASSERT_TRUE(pagina());
    EXPECT_FALSE(ui::LooksReadOnly(*form->CheckRiservato));
    QTest::mouseClick(form->CheckRiservato, Qt::LeftButton, {}, Casella(*form->CheckRiservato));
    EXPECT_TRUE(form->CheckRiservato->isChecked());
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(Value(QStringLiteral("SELECT RISERVATO FROM MODELLI WHERE CODICE = 'AAA'")).toString(),
              QStringLiteral("S"));
    // The confirm ends the edit, so the box must go back to its read-only look along with it.
    EXPECT_TRUE(ui::LooksReadOnly(*form->CheckRiservato));
    delete form;
}

TEST_F(ModelliFormTest, LeavingAnEditedModelAsks)
{
    TFModelli *form = Open();
    ASSERT_TRUE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("AAA")));
    // The order of the cases matters: "Yes" changes AAA's description in the database, so it comes
    // last, after the two cases that still expect "Fattura" there.
    const struct {
        int answer;
        const char *codeAfter; // where the navigator stands afterwards
        const char *stored;    // AAA's description in the database
        bool editing;
    } cases[] = {{ui::mrCancel, "AAA", "Fattura", true},
                 {ui::mrNo, "BBB", "Fattura", false},
                 {ui::mrYes, "BBB", "Fattura accompagnatoria", false}};
    for (const auto &c : cases) {
        // After "No" the form stands on BBB, so each round goes back to AAA first.
        ASSERT_TRUE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("AAA")));
        // After "Cancel" the edit is still open, so Edit is called only from Browse, as in the
        // first and third rounds.
        if (form->Modelli->State() == db::DataSetState::Browse) form->Modelli->Edit();
        Type(*form, "DESCRIZIONE", QStringLiteral("Fattura accompagnatoria"));
        ui::DialogScript script;
        // The question opens inside BtnClick, so its answer has to be queued beforehand. A new
        // script in each round keeps the texts to that round's single question.
        script.Answer(c.answer);
        form->DBNavigator1->BtnClick(ui::NavButton::Next);
        EXPECT_EQ(script.Texts(), QStringList{masterdata::kConfermaVariazioni}) << c.answer;
        EXPECT_EQ(form->Modelli->FieldByName(QStringLiteral("CODICE")).AsString(), QLatin1String(c.codeAfter))
            << c.answer;
        EXPECT_EQ(Value(QStringLiteral("SELECT DESCRIZIONE FROM MODELLI WHERE CODICE = 'AAA'")).toString(),
                  QLatin1String(c.stored))
            << c.answer;
        EXPECT_EQ(masterdata::RecordEditor::Editing(*form->Modelli), c.editing) << c.answer;
    }
}

// The sub-accounts of "Contabilità" are typed by code or name, or picked from the list; an unknown
// one is refused, Enter takes the account without confirming the model (the editor has no default
// button) and Delete sets the column to 0, as it does in a VAT code of the page.
TEST_F(ModelliFormTest, SubAccountsAreTypedOrPickedAndConfirmed)
{
    // The names are chosen for the lookups below: "Ric" fits one account and "Iva" fits two.
    // IVASPESE1 gets a value other than 0 so that clearing it later can be seen.
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (100, 30, 'Ricavi')"));
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (101, 30, 'Iva vendite')"));
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (102, 30, 'Iva acquisti')"));
    Exec(QStringLiteral("UPDATE MODELLI SET IVASPESE1 = 5 WHERE CODICE = 'AAA'"));
    // The rows were inserted with plain SQL, past this dataset, so it is read again before the
    // form looks accounts up in it.
    TDati::RefreshQuery(m_dati->Sottoconti);
    TFModelli *form = Open();
    ShowActive(form);
    ASSERT_TRUE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("AAA")));
    form->PageControl1->setCurrentIndex(3); // "Contabilità"
    // The fields are taken by position from here on, so the size and the columns behind the first
    // two are asserted before they are used.
    ASSERT_EQ(form->ContiContabilita.size(), 9);
    ui::DBCodeField *imponibile = form->ContiContabilita.at(0);
    ui::DBCodeField *imposta = form->ContiContabilita.at(1);
    ASSERT_EQ(imponibile->GetField()->FieldName(), QStringLiteral("IMPONIBILE"));
    ASSERT_EQ(imposta->GetField()->FieldName(), QStringLiteral("IMPOSTA"));
    // A model with no account shows an empty code, not "0".
    ASSERT_EQ(form->Modelli->FieldByName(QStringLiteral("IMPONIBILE")).AsInteger(), 0);
    EXPECT_EQ(imponibile->CodeEdit()->text(), QString());
    // Reads the table, not the form, so an edit not yet confirmed doesn't show. toInt turns NULL
    // into 0 as well, which is why the end of the test checks for NULL separately.
    const auto stored = [this](const char *column) {
        return Value(QStringLiteral("SELECT %1 FROM MODELLI WHERE CODICE = 'AAA'").arg(QLatin1String(column)))
            .toInt();
    };
    // Selecting everything first makes the keys replace the old code instead of adding to it.
    // Events are processed after Enter so that queued work is done before the caller checks the
    // result.
    const auto type = [](ui::DBCodeField *field, const QString &text) {
        QLineEdit *edit = field->CodeEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    };

    QTest::mouseClick(form->DBNavigator1->Button(ui::NavButton::Edit), Qt::LeftButton);
    ASSERT_EQ(form->Modelli->State(), db::DataSetState::Edit);
    {
        ui::DialogScript script;
        type(imponibile, QStringLiteral("999"));
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 999")});
        EXPECT_EQ(form->Modelli->State(), db::DataSetState::Edit);
        type(imponibile, QStringLiteral("Ric"));
        // Still one text, the refusal of 999: "Ric" fits only "Ricavi", so it is resolved to 100
        // with no further dialog.
        EXPECT_EQ(script.Texts().size(), 1);
    }
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Edit);
    EXPECT_EQ(form->Modelli->FieldByName(QStringLiteral("IMPONIBILE")).AsInteger(), 100);
    QTest::mouseClick(form->Button1, Qt::LeftButton); // "&Conferma"
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Browse);
    EXPECT_EQ(stored("IMPONIBILE"), 100);
    EXPECT_EQ(imponibile->currentText(), QStringLiteral("Ricavi"));

    // Two names start with "Iva": the list opens on them; Down and Enter take the second.
    QTest::mouseClick(form->DBNavigator1->Button(ui::NavButton::Edit), Qt::LeftButton);
    type(imposta, QStringLiteral("Iva"));
    QListWidget *list = imposta->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // The list is ordered by name, not by code: 102 "Iva acquisti" stands before 101 "Iva
    // vendite". Down and Enter must therefore give 101; an order by code would give 102.
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("Iva acquisti  (102)")));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->Modelli->FieldByName(QStringLiteral("IMPOSTA")).AsInteger(), 101);
    QTest::mouseClick(form->Button1, Qt::LeftButton); // "&Conferma"
    EXPECT_EQ(stored("IMPOSTA"), 101);

    // Delete in a sub-account starts the edit and gives the account up as 0.
    imponibile->CodeEdit()->setFocus();
    {
        ui::DialogScript script;
        // The dataset is in Browse here after the last confirm, so this one key has to open the
        // edit and clear the column, without a dialog.
        QTest::keyClick(imponibile->CodeEdit(), Qt::Key_Delete);
        EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Edit);
    EXPECT_EQ(form->Modelli->FieldByName(QStringLiteral("IMPONIBILE")).AsInteger(), 0);
    ASSERT_EQ(form->CombiContabilita.at(0)->GetField()->FieldName(), QStringLiteral("IVASPESE1"));
    form->CombiContabilita.at(0)->setFocus();
    QTest::keyClick(form->CombiContabilita.at(0), Qt::Key_Delete);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(stored("IMPONIBILE"), 0);
    // Clearing its neighbour must leave this account as it was confirmed earlier.
    EXPECT_EQ(stored("IMPOSTA"), 101);
    EXPECT_EQ(stored("IVASPESE1"), 0);
    // The column must hold a real 0; a NULL would have passed the check above too.
    EXPECT_FALSE(Value(QStringLiteral("SELECT IVASPESE1 FROM MODELLI WHERE CODICE = 'AAA'")).isNull());
}

// A posted model needs both standard sub-accounts: typing the first one and Enter does not
// confirm a model whose second one is still to come; "&Conferma" without one is refused and
// keeps what was typed.
TEST_F(ModelliFormTest, APostedModelIsFilledInBeforeItsAccountsAreChecked)
{
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (100, 30, 'Ricavi')"));
    // Only one account starts with "Iva" in this test, so typing that and Enter takes 101
    // directly, without a list to choose from.
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (101, 30, 'Iva vendite')"));
    TDati::RefreshQuery(m_dati->Sottoconti);
    TFModelli *form = Open();
    ShowActive(form);
    ASSERT_TRUE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("BBB")));
    QTest::mouseClick(form->DBNavigator1->Button(ui::NavButton::Edit), Qt::LeftButton);
    form->PageControl1->setCurrentIndex(1); // "Impostazioni"
    ui::DBCheckBox *contabili = nullptr;
    // The box is searched for by its caption, and the assert stops the test before a null pointer
    // is used if no caption fits.
    for (ui::DBCheckBox *box : form->findChildren<ui::DBCheckBox *>())
        if (box->text() == QStringLiteral("Movimenti contabili")) contabili = box;
    ASSERT_NE(contabili, nullptr);
    // Ticking this box sets REGISTRACONTABILI to "S", which brings in the demand for both
    // accounts.
    QTest::mouseClick(contabili, Qt::LeftButton, {}, QPoint(5, contabili->height() / 2));
    ASSERT_EQ(form->Modelli->FieldByName(QStringLiteral("REGISTRACONTABILI")).AsString(),
              QStringLiteral("S"));
    form->PageControl1->setCurrentIndex(3); // "Contabilità"
    // This script lasts to the end of the test, so its texts add up: none after the first account,
    // one after the refused confirm, and still one after the second account and the final confirm.
    ui::DialogScript script;
    QLineEdit *imponibile = form->ContiContabilita.at(0)->CodeEdit();
    imponibile->setFocus();
    QTest::keyClicks(imponibile, QStringLiteral("Ricavi"));
    QTest::keyClick(imponibile, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Edit);

    QTest::mouseClick(form->Button1, Qt::LeftButton); // the second account is missing
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Completare sottoconti standard per questo modello.")});
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Edit);
    // The refusal must not undo the first account, since the user now only has to supply the
    // second.
    EXPECT_EQ(form->Modelli->FieldByName(QStringLiteral("IMPONIBILE")).AsInteger(), 100);

    QLineEdit *imposta = form->ContiContabilita.at(1)->CodeEdit();
    imposta->setFocus();
    QTest::keyClicks(imposta, QStringLiteral("Iva"));
    QTest::keyClick(imposta, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(script.Texts().size(), 1);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts().size(), 1) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Browse);
    // Joining the three columns checks in one comparison that the accounts and the flag were
    // stored together; a NULL in one of them would make the whole string NULL and fail.
    EXPECT_EQ(Value(QStringLiteral("SELECT IMPONIBILE || '/' || IMPOSTA || '/' || REGISTRACONTABILI FROM "
                                   "MODELLI WHERE CODICE = 'BBB'"))
                  .toString(),
              QStringLiteral("100/101/S"));
}

TEST_F(ModelliFormTest, ProfilesThatLockModelsOnlyBrowseAndReservedOnesStayHidden)
{
    // The flags are set before the form opens, so it is built under the locked profile.
    app::CurrentSession().flags.bloccoModelli = true;
    app::CurrentSession().flags.bloccoMag = true;
    TFModelli *form = Open();
    EXPECT_TRUE(form->CheckRiservato->isHidden());
    form->DBNavigator1->BtnClick(ui::NavButton::Insert);
    // The locked navigator must ignore the button: the state stays Browse after Insert, and again
    // after Edit.
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Browse);
    form->DBNavigator1->BtnClick(ui::NavButton::Edit);
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Browse);
    // Three models are stored, but the form's dataset holds two: RIS is left out of the rows, not
    // just out of sight, so Locate can't reach it either.
    EXPECT_EQ(form->Modelli->RecordCount(), 2);
    EXPECT_FALSE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("RIS")));

    // The list panel comes and goes with "A&vanzate..." / "&Nascondi".
    form->Button3Click();
    EXPECT_EQ(form->Button3->text(), QStringLiteral("&Nascondi"));
    EXPECT_TRUE(form->Panel2->isVisible());
    form->Button3Click();
    EXPECT_EQ(form->Button3->text(), QStringLiteral("A&vanzate..."));
}

// "−" on a model the journal's documents name, then "&Conferma": refused naming what uses it, and
// the model stays (it was deleted, and the quote could never be registered again); a model no one
// names goes.
TEST_F(ModelliFormTest, AModelTheDocumentsNameIsRefusedAndAnUnusedOneGoes)
{
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (1, 'EUR')"));
    // DOCUMENTO is the column that names the model, so this row puts AAA in use and leaves BBB
    // free.
    Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, DATADOC, DOCUMENTO) "
                        "VALUES (1, 1, 0, 'Clienti', ?, 'AAA')"),
         {QDateTime(QDate(2026, 12, 14), QTime(0, 0))});
    // mostrati lists the texts expected after the delete question, and resta is how many rows with
    // that code should remain: 1 for the refused AAA, 0 for BBB.
    const struct {
        const char *codice;
        QStringList mostrati; // after the question
        int resta;
    } casi[] = {
        {"AAA", {QStringLiteral("Impossibile cancellare il modello documento. È usato da: documenti.")}, 1},
        {"BBB", {}, 0},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.codice);
        TFModelli *form = Open();
        ASSERT_TRUE(form->Modelli->Locate(QStringLiteral("CODICE"), QString::fromLatin1(caso.codice)));
        ui::DialogScript script;
        // Both answers are queued in both rounds; for BBB no refusal appears, so the second one
        // isn't needed.
        script.Answer(ui::mrOk); // "Eliminare il record?"
        script.Answer(ui::mrOk); // the refusal, where there is one
        QTest::mouseClick(form->DBNavigator1->Button(ui::NavButton::Delete), Qt::LeftButton);
        QTest::mouseClick(form->Button1, Qt::LeftButton); // "&Conferma"
        QStringList dopo = script.Texts();
        // The delete question must have appeared. The assert also guards removeFirst, which needs
        // a list that isn't empty.
        ASSERT_FALSE(dopo.isEmpty());
        dopo.removeFirst();
        EXPECT_EQ(dopo, caso.mostrati);
        // Counted after "&Conferma", so the row is checked once the whole sequence of deletion and
        // confirm has run.
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI WHERE CODICE = ?"),
                        {QString::fromLatin1(caso.codice)})
                      .toInt(),
                  caso.resta);
        form->close();
    }
}

} // namespace
