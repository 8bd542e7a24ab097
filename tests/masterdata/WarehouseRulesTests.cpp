// Rules of the warehouse code tables: required fields, the causale multiplier and its price-list
// switches, the department's defaults, delete check and look-ups, the eco-contribution amounts.

#include "CodeTableFixture.h"

#include "masterdata/CodMag.h"
#include "masterdata/Depositi.h"
#include "masterdata/Imballi.h"
#include "masterdata/Iva.h"
#include "masterdata/Misure.h"
#include "masterdata/Raee.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/Reparti.h"
#include "masterdata/WarehouseCodes.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using db::DataSetState;
using test::CodeTableTest;
using ui::NavButton;

// Shortens field access in the tests. It returns a reference to the dataset's own field, so it
// must not outlive the dataset; the name is read as Latin-1.
db::Field &F(db::Dataset *dataset, const char *name)
{
    return dataset->FieldByName(QLatin1String(name));
}

// Each code table is opened, given an incomplete record and confirmed. The message must name the
// missing field, and the record must stay open so that the user can complete it.
TEST_F(CodeTableTest, ARecordWithoutItsRequiredFieldsIsNotPosted)
{
    struct Case {
        // A factory and not a ready form, so that one form exists at a time and each starts from a
        // fresh dataset.
        std::function<masterdata::TFCodeTable *()> open;
        QStringList fill; // FIELD=value set before the confirm
        QString message;
    } cases[] = {
        {[] { return new TFMisure(nullptr); }, {}, QStringLiteral("Il campo 'Unità' deve avere un valore.")},
        {[] { return new TFDepositi(nullptr); },
         {QStringLiteral("MAGAZZINO=Centrale")},
         QStringLiteral("Il campo 'Nr.Id.' deve avere un valore.")},
        {[] { return new TFDepositi(nullptr); },
         {QStringLiteral("NUM_MAG=1")},
         QStringLiteral("Il campo 'Descrizione' deve avere un valore.")},
        {[] { return new TFImballi(nullptr); },
         {},
         QStringLiteral("Il campo 'Codice' deve avere un valore.")},
        {[] { return new TFCodMag(nullptr); }, {}, QStringLiteral("Il campo 'Codice' deve avere un valore.")},
        // Named as the record page labels the field, not as the list's column heads it.
        {[] { return new TFRaee(nullptr); }, {}, QStringLiteral("Il campo 'Codice' deve avere un valore.")},
        {[] { return new TFIva(nullptr); }, {}, QStringLiteral("Il campo 'Codice' deve avere un valore.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The forms have no parent, so the pointer owns the form and frees it at the end of the
        // pass.
        std::unique_ptr<masterdata::TFCodeTable> form(c.open());
        db::Dataset *table = form->Tabella();
        ASSERT_TRUE(form->DBNavigator1->BtnClick(NavButton::Insert));
        // Splits at the first "=": "MAGAZZINO=Centrale" gives the field MAGAZZINO and the value
        // Centrale. The two Depositi cases each fill one required field, so that the other is the
        // one reported.
        for (const QString &assignment : c.fill)
            table->FieldByName(assignment.section(QLatin1Char('='), 0, 0))
                .SetAsString(assignment.section(QLatin1Char('='), 1));
        ui::DialogScript script;
        form->Button2Click();
        // One message for one confirm, even where several fields are empty. Asserted, as Last()
        // below needs a dialog to have been shown.
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text, c.message);
        EXPECT_EQ(table->State(), DataSetState::Insert); // the edit stays open
        // Leaves the unfinished insert before the form is destroyed.
        form->Button3Click();
    }
}

// The multiplier is derived from the type at each post, so neither a wrong stored value nor a
// missing type can survive a confirm.
TEST_F(CodeTableTest, EveryPostSetsTheCausaleMultiplierFromItsType)
{
    // A causale stored with a wrong multiplier gets the right one when only its description changes.
    Exec(QStringLiteral(
        "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', "
        "'Scarico', 1)"));
    TFCodMag form(nullptr);
    struct Case {
        QString id;
        // A type left null gives -1, the same as Scarico; of the types tried here Carico alone
        // gives 1.
        QVariant tipo; // null: no type
        int multiplier;
    } cases[] = {
        {QStringLiteral("ACQ"), QStringLiteral("Carico"), 1},
        {QStringLiteral("RES"), QStringLiteral("Scarico"), -1},
        {QStringLiteral("ALT"), QVariant(), -1},
        {QStringLiteral("VEN"), QStringLiteral("Scarico"), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // VEN alone is in the table already, so it takes the edit branch and the other three are
        // inserted.
        if (form.CodMag->Locate(QStringLiteral("ID_MAG"), c.id)) {
            ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Edit));
            // The type is left untouched, so the change of the multiplier from 1 to -1 can come
            // only from the post itself.
            F(form.CodMag, "DES_MAG").SetAsString(QStringLiteral("Vendita banco"));
        } else {
            ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Insert));
            // Checked straight after the insert and before any value is set, so the N is a default
            // of the new record.
            EXPECT_EQ(F(form.CodMag, "STATISTICHE").AsString(), QStringLiteral("N"));
            F(form.CodMag, "ID_MAG").SetAsString(c.id);
            F(form.CodMag, "TIPO_MOV").SetValue(c.tipo);
        }
        EXPECT_TRUE(form.Editor()->Conferma());
        EXPECT_EQ(
            Committed(QStringLiteral("SELECT MOLTIPLICATORE FROM CODMAG WHERE ID_MAG = ?"), {c.id}).toInt(),
            c.multiplier);
    }
}

// The switches follow the kind as it is clicked, within one unsaved record, without a post in
// between.
TEST_F(CodeTableTest, OnlyPurchaseCausaliUpdatePriceLists)
{
    TFCodMag form(nullptr);
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Insert));
    // The order matters: the position in this list is also the index of the radio button clicked
    // below.
    const QStringList kinds{QStringLiteral("Acquisto"), QStringLiteral("Vendita"),
                            QStringLiteral("Trasferimento"), QStringLiteral("Altro")};
    for (int i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds.at(i).toStdString());
        form.DBRadioGroup1->Item(i)->click();
        // The click writes the kind into the field at once, and the enabled state checked next
        // goes with that value.
        EXPECT_EQ(F(form.CodMag, "CAUSALE").AsString(), kinds.at(i));
        // Acquisto is first, so the three controls are seen enabled and then disabled, which shows
        // that they are switched off and not merely off from the start.
        const bool purchase = i == 0;
        EXPECT_EQ(form.DBRadioGroup2->isEnabled(), purchase);
        EXPECT_EQ(form.DBRadioGroup3->isEnabled(), purchase);
        EXPECT_EQ(form.DBCheckBox2->isEnabled(), purchase);
    }
}

// Two departments with opposite ties: 301 is used by an article and has a sub-account, 302 has a
// sub-family but no article. The first therefore cannot be deleted and the second can.
class RepartiTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (101, '04', 'Iva 4%', 4)"));
        Exec(QStringLiteral(
            "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (102, '22', 'Iva 22%', 22)"));
        Exec(QStringLiteral(
            "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (201, 1, 'Merci c/vendite')"));
        Exec(QStringLiteral(
            "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, VEND_NOTA) VALUES (301, 'FER', 'Ferramenta', "
            "201)"));
        Exec(
            QStringLiteral("INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (302, 'GIA', 'Giardino')"));
        Exec(QStringLiteral(
            "INSERT INTO SUBFAMIGLIE (COD_REP, ID_SUB, SUBFAMIGLIA) VALUES (302, 'SEM', 'Sementi')"));
        Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, COD_REP) VALUES (1, 'A1', 301)"));
        // The shared look-up queries are read again after the inserts, so that the forms find the
        // new VAT codes and sub-accounts.
        TDati::RefreshQuery(Dati->Iva);
        TDati::RefreshQuery(Dati->Sottoconti);
    }
};

// Articles block the delete, while sub-families go with their department. The two halves use the
// two departments of the fixture.
TEST_F(RepartiTest, DeleteIsRefusedWhileArticlesUseTheDepartmentAndTakesItsSubFamilies)
{
    TFReparti form(nullptr);
    ASSERT_TRUE(form.Reparti->Locate(QStringLiteral("ID_REP"), QStringLiteral("FER")));
    {
        ui::DialogScript script;
        // Answers the question that comes first. The refusal is a second dialog, which is why the
        // last text is the one compared.
        script.Answer(ui::mrOk); // "Eliminare il record?"
        form.DBNavigator1->BtnClick(NavButton::Delete);
        EXPECT_EQ(script.Last().text, masterdata::kRepartoConArticoli);
    }
    EXPECT_EQ(Pending(QStringLiteral("SELECT COUNT(*) FROM REPARTI WHERE COD_REP = 301")).toInt(), 1);

    ASSERT_TRUE(form.Reparti->Locate(QStringLiteral("ID_REP"), QStringLiteral("GIA")));
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        form.DBNavigator1->BtnClick(NavButton::Delete);
    }
    // The delete is followed by the form's confirm before the committed counts are read; both
    // tables must then be empty of code 302.
    form.Button2Click();
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM REPARTI WHERE COD_REP = 302")).toInt(), 0);
    // Its sub-families only describe it: a new department under the same code must not find them.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM SUBFAMIGLIE WHERE COD_REP = 302")).toInt(), 0);
}

TEST_F(RepartiTest, NewDepartmentDefaultsSubAccountDeleteAndSubFamilies)
{
    // The new department takes its VAT code from the row current in this shared query, so 22 is
    // located first; its number, 102, is what the new record must show.
    ASSERT_TRUE(Dati->Iva->Locate(QStringLiteral("ID_IVA"), QStringLiteral("22")));
    TFReparti form(nullptr);
    ShowActive(&form);

    // A new department takes the current VAT code and "N" for its flags.
    Key(Qt::Key_Insert);
    EXPECT_EQ(F(form.Reparti, "COD_IVA").AsInteger(), 102);
    for (const char *flag : {"CESPITI", "SPESE", "ESCLUDI"})
        EXPECT_EQ(F(form.Reparti, flag).AsString(), QStringLiteral("N")) << flag;
    form.Button3Click();

    // Delete on a sub-account look-up starts the edit and clears the account.
    ASSERT_TRUE(form.Reparti->Locate(QStringLiteral("ID_REP"), QStringLiteral("FER")));
    EXPECT_EQ(form.DBLookupComboBox4->currentText(), QStringLiteral("Merci c/vendite"));
    // The look-up needs the focus: Delete pressed there clears the account and does not touch the
    // department record itself.
    form.DBLookupComboBox4->setFocus();
    Key(Qt::Key_Delete);
    // The record was only being browsed, so the key had to start the edit before it could empty
    // the field.
    EXPECT_EQ(form.Reparti->State(), DataSetState::Edit);
    EXPECT_TRUE(F(form.Reparti, "VEND_NOTA").IsNull());
    form.Button2Click();
    EXPECT_TRUE(Committed(QStringLiteral("SELECT VEND_NOTA FROM REPARTI WHERE COD_REP = 301")).isNull());

    // On its page the navigator works on the sub-families, and no question is asked there.
    form.PageControl1->setCurrentWidget(form.TabSubFamiglie);
    // Changing page redirects the navigator, so the Insert key below adds a sub-family and not
    // another department.
    EXPECT_EQ(form.DBNavigator1->DataSet(), form.SubFamiglie);
    Key(Qt::Key_Insert);
    ASSERT_EQ(form.SubFamiglie->State(), DataSetState::Insert);
    form.DBGrid2->setFocus();
    // Department 301 has no sub-families yet, so the new row is row 0. Typing starts in its first
    // column and Tab moves on to the name.
    form.DBGrid2->setCurrentIndex(form.DBGrid2->model()->index(0, 0));
    Type(QStringLiteral("VIT"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("Viti e bulloni"));
    form.Button2Click();

    // The department code was not typed; the new row takes 301 from the department current on the
    // form.
    EXPECT_EQ(Committed(QStringLiteral(
                            "SELECT SUBFAMIGLIA FROM SUBFAMIGLIE WHERE COD_REP = 301 AND ID_SUB = 'VIT'"))
                  .toString(),
              QStringLiteral("Viti e bulloni"));
}

// A sub-account of the department is typed by code or name, or picked from the list; an unknown
// one is refused with the record still being edited, and "&Conferma" writes the chosen ones.
TEST_F(RepartiTest, SubAccountsAreTypedOrPickedAndConfirmed)
{
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (202, 2, 'Merci c/acquisti')"));
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (203, 3, 'Iva acquisti')"));
    TDati::RefreshQuery(Dati->Sottoconti);
    TFReparti form(nullptr);
    ShowActive(&form);
    ASSERT_TRUE(form.Reparti->Locate(QStringLiteral("ID_REP"), QStringLiteral("GIA")));
    QTest::mouseClick(form.DBNavigator1->Button(NavButton::Edit), Qt::LeftButton);
    ASSERT_EQ(form.Reparti->State(), DataSetState::Edit);
    // The column name is filled in later with arg, as the same row is read for two accounts.
    const QString committed = QStringLiteral("SELECT %1 FROM REPARTI WHERE COD_REP = 302");

    {
        // One script covers both look-ups, so its count at the end shows that the refused code was
        // the only dialog of the whole block.
        ui::DialogScript script;
        QLineEdit *acquisto = form.DBLookupComboBox2->CodeEdit();
        acquisto->setFocus();
        Type(QStringLiteral("999"));
        Key(Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 999")});
        EXPECT_EQ(form.Reparti->State(), DataSetState::Edit);
        acquisto->selectAll();
        // Typed far enough to be unambiguous: "Merci c/" would fit both 201 and 202, the added "a"
        // leaves 202.
        Type(QStringLiteral("Merci c/a"));
        Key(Qt::Key_Tab);
        EXPECT_EQ(F(form.Reparti, "ACQ_NOTA").AsInteger(), 202);
        EXPECT_EQ(form.DBLookupComboBox2->currentText(), QStringLiteral("Merci c/acquisti"));

        // F4 lists every sub-account by name; Down and Enter take the second.
        form.DBLookupComboBox3->CodeEdit()->setFocus();
        Key(Qt::Key_F4);
        QListWidget *list = form.DBLookupComboBox3->List();
        ASSERT_NE(list, nullptr);
        // The order is by name: Iva acquisti (203), Merci c/acquisti (202), Merci c/vendite (201).
        // Down moves from the first to the second, so Return takes 202.
        ASSERT_EQ(list->count(), 3);
        EXPECT_TRUE(list->item(2)->text().startsWith(QStringLiteral("Merci c/vendite  (201)")));
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        // Choosing an entry closes the list, and List() is null again.
        EXPECT_EQ(form.DBLookupComboBox3->List(), nullptr);
        EXPECT_EQ(F(form.Reparti, "ACQ_IVA").AsInteger(), 202);
        EXPECT_EQ(script.Texts().size(), 1);
    }
    QTest::mouseClick(form.Button2, Qt::LeftButton); // "&Conferma"
    EXPECT_EQ(form.Reparti->State(), DataSetState::Browse);
    EXPECT_EQ(Committed(committed.arg(QStringLiteral("ACQ_NOTA"))).toInt(), 202);
    EXPECT_EQ(Committed(committed.arg(QStringLiteral("ACQ_IVA"))).toInt(), 202);
}

// The two amounts are kept in step through the VAT rate: typing one recomputes the other when the
// edit is left.
TEST_F(CodeTableTest, EcoContributionAmountsFollowTheConfiguredRate)
{
    Exec(QStringLiteral(
        "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (101, '22', 'Iva 22%', 22)"));
    Exec(QStringLiteral("INSERT INTO RAEE (COD_ECR, CATEGORIA) VALUES ('R1', 'Grandi elettrodomestici')"));
    TDati::RefreshQuery(Dati->Iva);
    EXPECT_EQ(masterdata::AliquotaRaee(*Dati->Iva, 999), 0); // an unknown code has no rate
    // The setting holds the code of the VAT row, not its rate: 101 leads to the row with 22%. It
    // is stored before the form is built.
    Setting(QStringLiteral("ALIQUOTAIVARAEE"), 101);

    TFRaee form(nullptr);
    ShowActive(&form);
    Key(Qt::Key_F3);
    struct Case {
        ui::DBEdit *edit;
        QString typed;
        const char *other;
        QString expected;
    } cases[] = {
        {form.DBEdit4, QStringLiteral("12,20"), "IMPORTOIE", QStringLiteral("10,00")},
        {form.DBEdit3, QStringLiteral("5"), "IMPORTOIC", QStringLiteral("6,10")},
        {form.DBEdit4, QStringLiteral("1"), "IMPORTOIE", QStringLiteral("0,82")},
    };
    // At 22%, 12,20 / 1,22 gives 10,00, 5 x 1,22 gives 6,10, and 1 / 1,22 = 0,8197 is shown as
    // 0,82. The same record is used throughout, so each entry also has to replace the result of
    // the one before.
    for (const Case &c : cases) {
        c.edit->setFocus();
        c.edit->selectAll();
        Type(c.typed);
        // The other amount is computed on leaving the edit, so the focus is moved before the field
        // is read.
        form.DBEdit2->setFocus(); // leaving the edit
        EXPECT_EQ(F(form.Raee, c.other).DisplayText(), c.expected) << c.typed.toStdString();
    }
}

// An amount past what Money holds, typed and followed at once by Return, is refused by the
// field's caption and nothing is posted.
TEST_F(CodeTableTest, AnAmountPastWhatMoneyHoldsIsRefusedByCaptionBeforeReturnPosts)
{
    struct Case {
        std::function<masterdata::TFCodeTable *()> open;
        // Finds the edit once the form exists. The cast is valid because each case pairs it with
        // the form type its own factory creates.
        std::function<ui::DBEdit *(masterdata::TFCodeTable &)> edit;
        QStringList fill;
        QString caption;
        QString count;
    } cases[] = {
        {[] { return new TFRaee(nullptr); },
         [](masterdata::TFCodeTable &form) { return static_cast<TFRaee &>(form).DBEdit4; },
         {QStringLiteral("COD_ECR=R2"), QStringLiteral("CATEGORIA=Piccoli")},
         QStringLiteral("Contributo Iva C."),
         QStringLiteral("SELECT COUNT(*) FROM RAEE WHERE COD_ECR = 'R2'")},
        {[] { return new TFMisure(nullptr); },
         [](masterdata::TFCodeTable &form) { return static_cast<TFMisure &>(form).DBEdit4; },
         {QStringLiteral("ID_MIS=CF"), QStringLiteral("DES_MIS=Confezione")},
         QStringLiteral("Rapporto 1:x"),
         QStringLiteral("SELECT COUNT(*) FROM MISURE WHERE ID_MIS = 'CF'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        std::unique_ptr<masterdata::TFCodeTable> form(c.open());
        ShowActive(form.get());
        db::Dataset *table = form->Tabella();
        ASSERT_TRUE(form->DBNavigator1->BtnClick(NavButton::Insert));
        // Fills the fields each table requires, so that the amount is the one thing left to refuse
        // the record.
        for (const QString &assignment : c.fill)
            table->FieldByName(assignment.section(QLatin1Char('='), 0, 0))
                .SetAsString(assignment.section(QLatin1Char('='), 1));
        ui::DBEdit *edit = c.edit(*form);
        edit->setFocus();
        edit->selectAll();
        // Twenty nines are close to 10 to the 20th, beyond even a 64-bit integer, whose largest
        // value is about 9.2 times 10 to the 18th.
        Type(QString(20, QLatin1Char('9')));
        {
            ui::DialogScript script;
            // Return is pressed with the focus still in the edit, so the text has not been taken
            // over by leaving the field. It must be checked before the post that Return also asks
            // for.
            Key(Qt::Key_Return);
            ASSERT_EQ(script.Shown().size(), 1u);
            // The message must quote the caption the user sees beside the field; the rest of its
            // wording is left open.
            EXPECT_TRUE(script.Last().text.contains(QLatin1Char('\'') + c.caption + QLatin1Char('\'')))
                << script.Last().text.toStdString();
        }
        // The record is still being inserted and the table has no such row, so the user can
        // correct the amount without typing the rest again.
        EXPECT_EQ(table->State(), DataSetState::Insert);
        EXPECT_EQ(Committed(c.count).toInt(), 0);
        form->Button3Click();
    }
}

} // namespace
