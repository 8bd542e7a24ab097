// Rules of the bookkeeping code tables: payment terms' per cents and immediate payment, the
// sub-account move that re-files its journal lines, new ledger groups, the VAT editor's till field.

#include "CodeTableFixture.h"

#include "masterdata/BookkeepingCodes.h"
#include "masterdata/Iva.h"
#include "masterdata/Mastri.h"
#include "masterdata/Pagamenti.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/Sottoconti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

namespace {

using db::DataSetState;
using test::CodeTableTest;
using ui::NavButton;

// Looks a field up by name and hands back a reference, so a test can keep it and write to it
// several times, as the per cent test below does with PERC1, PERC2 and SCAD2. The reference
// belongs to the form's dataset and must not outlive the form.
db::Field &F(db::Dataset *dataset, const QString &name)
{
    return dataset->FieldByName(name);
}

TEST_F(CodeTableTest, PaymentTermsCheckTheirPerCentsAndImmediatePayment)
{
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (201, 1, 'Cassa')"));
    // The sub-account was added by plain SQL, which a dataset already read does not notice. The
    // shared list is read again before the form is built on it, here and in the tests below that
    // insert sub-accounts.
    TDati::RefreshQuery(Dati->Sottoconti);
    TFPagamenti form(nullptr);
    // Days and per cents go by position into SCAD1, SCAD2... and PERC1, PERC2...; an empty account
    // leaves DISP_NOTA null. An immediate payment is accepted only with a sub-account, and per
    // cents, when there are any, must add up to 100: 50 + 30 is refused, 50 + 50 and four times 25
    // pass.
    struct Case {
        QList<int> days, perCents;
        bool immediate;
        QVariant account;
        QString message; // empty: posted
    } cases[] = {
        {{}, {}, false, {}, {}},                                        // no instalments at all
        {{30, 60}, {50, 30}, false, {}, masterdata::kSommaPercentuali}, // 80
        {{30, 60}, {50, 50}, false, {}, {}},
        {{30, 60, 90, 120}, {25, 25, 25, 25}, false, {}, {}},
        {{}, {}, true, {}, masterdata::kSottocontoImmediato},
        {{}, {}, true, 201, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " " + std::to_string(c.perCents.size()));
        ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Insert));
        // The days are written before the per cents because a per cent whose instalment has no
        // days is refused as soon as it is set, which would throw here before the confirm is
        // reached.
        for (int i = 0; i < c.days.size(); ++i)
            F(form.Pagamenti, QStringLiteral("SCAD%1").arg(i + 1)).SetAsInteger(c.days.at(i));
        for (int i = 0; i < c.perCents.size(); ++i)
            F(form.Pagamenti, QStringLiteral("PERC%1").arg(i + 1)).SetAsInteger(c.perCents.at(i));
        F(form.Pagamenti, QStringLiteral("IMMEDIATO")).SetYes(c.immediate);
        F(form.Pagamenti, QStringLiteral("DISP_NOTA")).SetValue(c.account);
        // The script has to exist before the confirm, since it collects the dialogs shown while it
        // is in scope. A new one for each case starts the count again from nothing.
        ui::DialogScript script;
        const bool posted = form.Editor()->Conferma();
        EXPECT_EQ(posted, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.Shown().empty());
        } else {
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_EQ(script.Last().text, c.message);
            EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
            EXPECT_EQ(form.Pagamenti->State(), DataSetState::Insert); // left in edit
            // Gives up the refused record, so that the next round can insert afresh and nothing of
            // this case reaches the final count.
            form.Button3Click();
        }
    }
    // Of the six cases two are refused, the total of 80 and the immediate payment without an
    // account, so four rows are left.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTI")).toInt(), 4);
}

// "3." captions a field of the days and one of the rates: a refusal names the group too.
TEST_F(CodeTableTest, ARefusalOfAnInstalmentFieldNamesItsGroup)
{
    TFPagamenti form(nullptr);
    // Focus and key presses reach a control only in a shown, active window, so the tests that type
    // call this first.
    ShowActive(&form);
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Insert));
    // The arrays count from zero, so index 2 is the third instalment, the one captioned "3." in
    // both groups. The caption alone could not tell the two fields apart, which is why the group's
    // title is expected in front of it.
    struct Case {
        ui::DBEdit *edit;
        QString named;
    } cases[] = {
        {form.Scad[2], QStringLiteral("Programmazione Giorni 3.: ")},
        {form.Perc[2], QStringLiteral("Programmazione Rate % 3.: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        c.edit->setFocus();
        c.edit->selectAll();
        // A fraction is refused by both fields. The text is only typed at this point; it is judged
        // when Tab leaves the field, and the script made in between counts the dialogs from that
        // moment on.
        Type(QStringLiteral("2,5"));
        ui::DialogScript script;
        Key(Qt::Key_Tab);
        ASSERT_EQ(script.Shown().size(), 1u);
        // Only the beginning is compared: the group, the caption and the colon. The wording of the
        // refusal that follows is left open.
        EXPECT_TRUE(script.Last().text.startsWith(c.named)) << script.Last().text.toStdString();
    }
    form.Button3Click();
}

TEST_F(CodeTableTest, PerCentsOutsideTheirRangeOrWithoutDaysAreRefusedAsTyped)
{
    TFPagamenti form(nullptr);
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Insert));
    db::Field &perc1 = F(form.Pagamenti, QStringLiteral("PERC1"));
    db::Field &perc2 = F(form.Pagamenti, QStringLiteral("PERC2"));
    db::Field &scad2 = F(form.Pagamenti, QStringLiteral("SCAD2"));
    // Only the first instalment gets its days. PERC1 can therefore be tried on its range alone,
    // while PERC2 has to fail for want of days although 30 is a valid per cent.
    F(form.Pagamenti, QStringLiteral("SCAD1")).SetAsInteger(30);
    perc1.SetAsInteger(40);
    struct Case {
        db::Field *field;
        int value;
        bool refused;
    } cases[] = {
        {&perc1, 120, true}, {&perc1, -1, true}, {&perc1, 100, false},
        {&perc1, 0, false},  {&perc2, 30, true}, // the second instalment has no days
    };
    // The cases run in order on the same record. PERC1 starts at 40, keeps 40 through the refusals
    // of 120 and -1, then takes 100 and 0, the two ends of the range, both allowed. The value to
    // compare with is therefore read again in each round.
    for (const Case &c : cases) {
        const QVariant before = c.field->Value();
        bool refused = false;
        // Set from code, a wrong value comes back as an exception thrown by the setter itself,
        // with no dialog in between. The flag records whether it was thrown, so that a missing
        // refusal fails as well as an unexpected one.
        try {
            c.field->SetAsInteger(c.value);
        } catch (const db::Error &error) {
            refused = true;
            EXPECT_EQ(error.Message(), masterdata::kValoreNonCorretto);
        }
        EXPECT_EQ(refused, c.refused) << c.value;
        if (refused) {
            EXPECT_EQ(c.field->Value(), before); // the previous value stays
        }
    }
    // Clearing the days of an instalment clears its per cent.
    scad2.SetAsInteger(60);
    // The same field that refused 30 takes 50 now that SCAD2 holds 60 days, which shows that the
    // missing days were the reason.
    perc2.SetAsInteger(50);
    scad2.Clear();
    EXPECT_EQ(perc2.AsInteger(), 0);
}

TEST_F(CodeTableTest, DeleteOnThePaymentSubAccountGivesUpTheImmediatePayment)
{
    // The default payments group is set before the form is built. 201 belongs to group 7 and can
    // be looked up there; 202 in group 8 is there to be left out.
    Setting(QStringLiteral("CONTO_DEFAULT"), 7);
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (201, 7, 'Cassa')"));
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (202, 8, 'Merci')"));
    Exec(QStringLiteral(
        "INSERT INTO PAGAMENTI (PAGAMENTO, IMMEDIATO, DISP_NOTA) VALUES ('Contanti', 'S', 201)"));
    TDati::RefreshQuery(Dati->Sottoconti);
    TFPagamenti form(nullptr);
    ShowActive(&form);

    form.DBLookupComboBox1->CodeEdit()->setFocus();
    EXPECT_EQ(form.DBLookupComboBox1->currentText(), QStringLiteral("Cassa"));
    Key(Qt::Key_Delete);
    // No Edit button was pressed: Delete alone takes the record from browsing into editing. The
    // flag and the account have to go together, since an immediate payment without a sub-account
    // would be refused at the confirm.
    EXPECT_EQ(form.Pagamenti->State(), DataSetState::Edit);
    EXPECT_EQ(F(form.Pagamenti, QStringLiteral("IMMEDIATO")).AsString(), QStringLiteral("N"));
    EXPECT_TRUE(F(form.Pagamenti, QStringLiteral("DISP_NOTA")).IsNull());
    EXPECT_TRUE(form.DBLookupComboBox1->CodeEdit()->text().isEmpty());
    // The shared sub-accounts are not narrowed for the other forms.
    EXPECT_FALSE(Dati->Sottoconti->Filtered());
    form.DBEdit1->setFocus();

    // Delete in the due-date type clears it while editing.
    F(form.Pagamenti, QStringLiteral("TIPOSCADENZA")).SetAsString(QStringLiteral("Riba"));
    form.DBComboBox1->setFocus();
    Key(Qt::Key_Delete);
    EXPECT_TRUE(F(form.Pagamenti, QStringLiteral("TIPOSCADENZA")).IsNull());
}

// The sub-account of a payment is typed or picked among the default payments group's only: a code
// or a name of another group is not found, the list shows the group's rows, and the chosen one is
// what "&Conferma" writes.
TEST_F(CodeTableTest, PaymentSubAccountIsChosenInTheDefaultPaymentsGroup)
{
    Setting(QStringLiteral("CONTO_DEFAULT"), 7);
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (201, 7, 'Cassa')"));
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (202, 8, 'Merci')"));
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (203, 7, 'Cassa sede')"));
    Exec(QStringLiteral("INSERT INTO PAGAMENTI (PAGAMENTO, IMMEDIATO) VALUES ('Contanti', 'N')"));
    TDati::RefreshQuery(Dati->Sottoconti);
    TFPagamenti form(nullptr);
    ShowActive(&form);
    // The navigator's real button is clicked here, and the record is typed into as a user would,
    // so the path from the keyboard to the stored row is tested and not just the field's rules.
    QTest::mouseClick(form.DBNavigator1->Button(NavButton::Edit), Qt::LeftButton);
    ASSERT_EQ(form.Pagamenti->State(), DataSetState::Edit);
    QLineEdit *code = form.DBLookupComboBox1->CodeEdit();

    // Enter writes the code and, on the window's default button, confirms the record; a refused
    // code stops there with the record still being edited.
    struct Case {
        QString typed;
        QVariant stored; // null: refused, the field keeps what it had
    } cases[] = {
        {QStringLiteral("202"), {}},   // a code of another group
        {QStringLiteral("Merci"), {}}, // a name of another group
        {QStringLiteral("201"), 201},
        {QStringLiteral("Cassa s"), 203},
    };
    const QString committed = QStringLiteral("SELECT DISP_NOTA FROM PAGAMENTI WHERE PAGAMENTO = 'Contanti'");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // An accepted code has confirmed the record and left it browsing, so the next case must
        // open it again; after a refusal it is still being edited and must not be reopened.
        if (form.Pagamenti->State() == DataSetState::Browse)
            QTest::mouseClick(form.DBNavigator1->Button(NavButton::Edit), Qt::LeftButton);
        // What is stored before the case, to show that a refusal writes nothing. For the two
        // refused codes, which come first, that is still null.
        const QVariant before = Committed(committed);
        ui::DialogScript script;
        code->setFocus();
        // Selecting everything makes the typed text replace what is there, including a refused
        // code left from the round before.
        code->selectAll();
        Type(c.typed);
        Key(Qt::Key_Return);
        if (c.stored.isNull()) {
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_EQ(script.Last().text, QStringLiteral("Codice non trovato: ") + c.typed);
            EXPECT_EQ(form.Pagamenti->State(), DataSetState::Edit);
            EXPECT_EQ(Committed(committed), before);
        } else {
            EXPECT_TRUE(script.Shown().empty());
            EXPECT_EQ(form.Pagamenti->State(), DataSetState::Browse);
            // "Cassa s" is enough for 203: the beginning of a name is matched, and "Cassa sede"
            // begins so while "Cassa" does not.
            EXPECT_EQ(Committed(committed).toInt(), c.stored.toInt());
        }
    }
    EXPECT_EQ(form.DBLookupComboBox1->currentText(), QStringLiteral("Cassa sede"));

    // F4 lists the group's two rows; Down and Enter take the first again.
    QTest::mouseClick(form.DBNavigator1->Button(NavButton::Edit), Qt::LeftButton);
    code->setFocus();
    Key(Qt::Key_F4);
    QListWidget *list = form.DBLookupComboBox1->List();
    ASSERT_NE(list, nullptr);
    // Three sub-accounts exist, but 202 belongs to group 8 and is not offered.
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("Cassa  (201)")));
    EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("Cassa sede  (203)")));
    // Enter with no arrow key before it takes the first row, 201, although the field held 203
    // until now. This only changes the field; the row in the database waits for the confirm.
    Key(Qt::Key_Return);
    EXPECT_EQ(form.DBLookupComboBox1->List(), nullptr);
    EXPECT_EQ(F(form.Pagamenti, QStringLiteral("DISP_NOTA")).AsInteger(), 201);
    // Alt+Down opens it too; Esc closes it with nothing changed.
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(form.DBLookupComboBox1->List(), nullptr);
    // Esc has to close the list and nothing more: the record must still be in edit with 201 in it
    // for the click on "&Conferma" below to store it.
    Key(Qt::Key_Escape);
    EXPECT_EQ(form.DBLookupComboBox1->List(), nullptr);

    ui::DialogScript script;
    QTest::mouseClick(form.Button2, Qt::LeftButton); // "&Conferma"
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(Committed(committed).toInt(), 201);
}

// Without a default payments group no sub-account can be chosen, as the list offered none.
TEST_F(CodeTableTest, PaymentSubAccountWithoutADefaultGroupFindsNothing)
{
    Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (201, 7, 'Cassa')"));
    Exec(QStringLiteral("INSERT INTO PAGAMENTI (PAGAMENTO, IMMEDIATO) VALUES ('Contanti', 'N')"));
    TDati::RefreshQuery(Dati->Sottoconti);
    TFPagamenti form(nullptr);
    ShowActive(&form);
    // CONTO_DEFAULT is deliberately not set in this test. Sub-account 201 exists and its code is
    // typed correctly, yet it is refused as not found, because without a group there is nothing to
    // look in.
    QTest::mouseClick(form.DBNavigator1->Button(NavButton::Edit), Qt::LeftButton);
    form.DBLookupComboBox1->CodeEdit()->setFocus();
    ui::DialogScript script;
    Type(QStringLiteral("201"));
    Key(Qt::Key_Return);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().text, QStringLiteral("Codice non trovato: 201"));
    EXPECT_TRUE(F(form.Pagamenti, QStringLiteral("DISP_NOTA")).IsNull());
}

// Sets up two groups, 3 and 5, with sub-accounts 101 and 102 both in group 3, and four journal
// lines chosen so that a move of 101 touches exactly two of them. The tests compare the whole
// journal as one string through Lines().
class SottocontiTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO MASTRI (COD_MAS, DES_MAS, TIPO) VALUES (3, 'Crediti', 'Patrimoniale')"));
        Exec(QStringLiteral(
            "INSERT INTO MASTRI (COD_MAS, DES_MAS, TIPO) VALUES (5, 'Banche', 'Patrimoniale')"));
        Exec(QStringLiteral(
            "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (101, 3, 'Banca Rossi')"));
        Exec(QStringLiteral(
            "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (102, 3, 'Effetti')"));
        const QString line = QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, "
                                            "COD_SUB, SEGNO, IMPORTO) VALUES (?, 1, ?, ?, 'D', 10)");
        Exec(line, {1, 3, 101});
        Exec(line, {2, 3, 101});
        Exec(line, {3, 3, 102}); // another sub-account of the group
        Exec(line, {4, 4, 101}); // the same number under another group (a partner)
        TDati::RefreshQuery(Dati->Mastri);
        TDati::RefreshQuery(Dati->Sottoconti);
    }

    // Gives each journal line as number:group in order of number, such as "1:3 2:3 3:3 4:4". It
    // reads through the fixture's observer and not through the form, and the fixed order lets a
    // test compare the text as it stands.
    QString Lines() const
    {
        QStringList lines;
        QSqlQuery query = m_observer.varnetica->Run(
            QStringLiteral("SELECT SERIEPRIMA, COD_MAS FROM PRIMANOTA ORDER BY SERIEPRIMA"));
        while (query.next())
            lines << query.value(0).toString() + QLatin1Char(':') + query.value(1).toString();
        return lines.join(QLatin1Char(' '));
    }
};

TEST_F(SottocontiTest, MovingASubAccountToAnotherGroupRefilesItsJournalLinesInTheSameCommit)
{
    TFSottoconti form(nullptr);
    ASSERT_TRUE(form.Sottoconti->Locate(QStringLiteral("COD_SUB"), 101));
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Edit));
    F(form.Sottoconti, QStringLiteral("COD_MAS")).SetAsInteger(5);
    EXPECT_EQ(Lines(), QStringLiteral("1:3 2:3 3:3 4:4")); // nothing before the confirm
    form.Button2Click();
    EXPECT_EQ(Lines(), QStringLiteral("1:5 2:5 3:3 4:4"));
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_MAS FROM SOTTOCONTI WHERE COD_SUB = 101")).toInt(), 5);
    EXPECT_EQ(masterdata::GruppoRegistrato(*Dati->Sottoconti, 101).toInt(), 5); // the shared list read again

    // A new sub-account re-files nothing; a changed name alone neither.
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Insert));
    EXPECT_EQ(F(form.Sottoconti, QStringLiteral("DARE")).AsFloat(), 0);
    F(form.Sottoconti, QStringLiteral("COD_MAS")).SetAsInteger(3);
    F(form.Sottoconti, QStringLiteral("SOTTOCONTO")).SetAsString(QStringLiteral("Cambiali"));
    form.Button2Click();
    // The insert above left the form on another record, so 102 has to be found before it is
    // edited.
    ASSERT_TRUE(form.Sottoconti->Locate(QStringLiteral("COD_SUB"), 102));
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Edit));
    F(form.Sottoconti, QStringLiteral("SOTTOCONTO")).SetAsString(QStringLiteral("Effetti attivi"));
    form.Button2Click();
    // The same text as after the move: neither the insert into group 3 nor the new name of 102
    // touched a line.
    EXPECT_EQ(Lines(), QStringLiteral("1:5 2:5 3:3 4:4"));
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM SOTTOCONTI")).toInt(), 3);
}

TEST_F(SottocontiTest, ACancelledMoveLeavesTheJournalAsItWas)
{
    TFSottoconti form(nullptr);
    ASSERT_TRUE(form.Sottoconti->Locate(QStringLiteral("COD_SUB"), 101));
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Edit));
    F(form.Sottoconti, QStringLiteral("COD_MAS")).SetAsInteger(5);
    // Called directly, without the confirm, so the lines are moved while the record is still
    // unposted and the cancel has something to undo. Pending sees the two moved lines at this
    // point.
    form.SpostaPrimanota(); // moved inside the open transaction...
    EXPECT_EQ(Pending(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE COD_MAS = 5")).toInt(), 2);
    form.Button3Click(); // ...and rolled back with it
    EXPECT_EQ(Pending(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE COD_MAS = 5")).toInt(), 0);
    EXPECT_EQ(Lines(), QStringLiteral("1:3 2:3 3:3 4:4"));
}

TEST_F(CodeTableTest, NewLedgerGroupsAndTheVatTillField)
{
    TFMastri mastri(nullptr);
    ASSERT_TRUE(mastri.DBNavigator1->BtnClick(NavButton::Insert));
    EXPECT_EQ(F(mastri.Mastri, QStringLiteral("TIPO")).AsString(), QStringLiteral("Economico"));
    EXPECT_EQ(F(mastri.Mastri, QStringLiteral("FONTE")).AsString(), QStringLiteral("Sottoconti"));
    EXPECT_EQ(F(mastri.Mastri, QStringLiteral("STATISTICHE")).AsString(), QStringLiteral("Nessuna"));

    // The window is built anew for each value, after the setting has been written, so each round
    // starts from the setting it is testing.
    for (const char *setting : {"S", "N"}) {
        Setting(QStringLiteral("GESTIONEPERIFERICHE"), QLatin1String(setting));
        TFIva iva(nullptr);
        // A child widget counts as visible only once its window is shown; without this both checks
        // would read false even with the setting at "S".
        iva.show();
        EXPECT_EQ(iva.DBEdit5->isVisible(), *setting == 'S') << setting;
        EXPECT_EQ(iva.Label5->isVisible(), *setting == 'S') << setting;
    }
}

} // namespace
