// The partner registries' rules on a real company: the duplicate question on confirm, the delete
// guard, the VAT number check, the towns, the area manager, the hand-back on "&Esci", the merge
// and the dBase import.

#include "SubjectFixture.h"

#include "app/SubjectReceiver.h"
#include "masterdata/Agenti.h"
#include "masterdata/Base.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "masterdata/ImpCli.h"
#include "masterdata/RClienti.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/Soggetti.h"
#include "platform/db/Dataset.h"
#include "platform/io/DbfReader.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>

#include <shapefil.h>

namespace {

using db::DataSetState;
using test::SubjectTest;
using ui::NavButton;

// The test compares this text whole with what the dialog showed, so every character counts, down
// to the missing blank after the full stop.
const QString kDuplicatoCliente = QStringLiteral(
    "Partita Iva e/o Codice Fiscale Cliente già esistente.Confermi inserimento anagrafica corrente?");
const QString kDuplicatoFornitore = QStringLiteral(
    "Partita Iva e/o Codice Fiscale Fornitore già esistente.Confermi inserimento anagrafica corrente?");

// Writes through the dataset's field and not by SQL, so the checks that hang on a field change run
// inside this call. A test that expects such a check to speak must therefore have its DialogScript
// alive before calling this; the dataset must already be in edit or insert.
void Set(db::Dataset *dataset, const QString &field, const QVariant &value)
{
    dataset->FieldByName(field).SetValue(value);
}

// The cases share one database and run in order, so a committed case is there for the later ones.
// The first case confirms 01234567897 on customer 1; the fifth gives the same number to customer 2
// and must therefore be asked about it.
TEST_F(SubjectTest, ConfirmAsksAboutAVatNumberOrTaxCodeAnotherSubjectHas)
{
    struct Case {
        const char *what;
        bool supplier;
        int existing;    // 0: a new subject, else the Cod_Cli edited
        QString partIva; // as typed
        QString codFisc;
        // Holds both the expectation and the reply: mrNone means the confirm must pass in silence,
        // any other value means exactly one question, answered with that value.
        int answer; // mrNone: no question expected
        bool committed;
    } cases[] = {
        {"own committed row only", false, 1, QStringLiteral("01234567897"), {}, ui::mrNone, true},
        {"both values empty", false, 0, {}, {}, ui::mrNone, true},
        {"a new subject, no match", false, 0, QStringLiteral("12345678903"), {}, ui::mrNone, true},
        {"tax code of another, yes", false, 0, {}, QStringLiteral("RSSMRA70A01F205X"), ui::mrYes, true},
        {"another's VAT number, no", false, 2, QStringLiteral("01234567897"), {}, ui::mrNo, false},
        {"another's VAT number, cancel", false, 0, QStringLiteral("01234567897"), {}, ui::mrCancel, false},
        {"supplier: own row", true, 1, QStringLiteral("00743110157"), {}, ui::mrNone, true},
        {"supplier: new with another's number, yes",
         true,
         0,
         QStringLiteral("12345678903"),
         {},
         ui::mrYes,
         true},
        {"supplier: new with another's number, no",
         true,
         0,
         QStringLiteral("12345678903"),
         {},
         ui::mrNo,
         false},
        {"supplier: edited to another's number, cancel",
         true,
         1,
         QStringLiteral("11111111115"),
         {},
         ui::mrCancel,
         false},
    };
    // Numbers the cases so that each writes its own name, "Prova 1", "Prova 2" and so on, and the
    // counts by name below can only find the row of the case at hand.
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new form, held by the base type, so that customers and suppliers go
        // through the same calls; only the table and the wording expected differ.
        std::unique_ptr<masterdata::TFSoggetto> form;
        if (c.supplier)
            form = std::make_unique<TFFornitori>(nullptr);
        else
            form = std::make_unique<TFClienti>(nullptr);
        db::Table *table = form->Tabella();
        const QString name = QStringLiteral("Prova %1").arg(++serial);
        // Editing an existing subject shows that its own row is no duplicate of itself. A new one
        // also needs an ID_CLI, made unique with the serial.
        if (c.existing > 0) {
            ASSERT_TRUE(table->Locate(QStringLiteral("COD_CLI"), c.existing));
            ASSERT_TRUE(form->DBNavigator1->BtnClick(NavButton::Edit));
        } else {
            ASSERT_TRUE(form->DBNavigator1->BtnClick(NavButton::Insert));
            Set(table, QStringLiteral("ID_CLI"), QStringLiteral("N%1").arg(serial));
        }
        Set(table, QStringLiteral("NOMINATIVO"), name);
        if (!c.partIva.isEmpty()) Set(table, QStringLiteral("PART_IVA"), c.partIva);
        if (!c.codFisc.isEmpty()) Set(table, QStringLiteral("COD_FISC"), c.codFisc);
        {
            // The script covers the confirm alone, so the dialogs counted cannot come from typing
            // the values above or from the cancel at the end of the case.
            ui::DialogScript script;
            if (c.answer != ui::mrNone) script.Answer(c.answer);
            form->ConfermaClick();
            if (c.answer == ui::mrNone) {
                EXPECT_TRUE(script.Shown().empty());
            } else {
                // An assertion, because Last() below needs at least one dialog to read.
                ASSERT_EQ(script.Shown().size(), 1u);
                EXPECT_EQ(script.Last().text, c.supplier ? kDuplicatoFornitore : kDuplicatoCliente);
                EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
            }
        }
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOMINATIVO = ?")
                                .arg(c.supplier ? QStringLiteral("FORNITORI") : QStringLiteral("CLIENTI"));
        // The two counts tell the three answers apart. Yes gives 1 committed and 1 pending, No
        // gives 0 and 0, Cancel gives 0 and 1: the row was posted, but nobody outside the
        // transaction sees it yet.
        EXPECT_EQ(Committed(sql, {name}).toInt(), c.committed ? 1 : 0);
        // Cancel leaves the posted row pending in the open transaction.
        EXPECT_EQ(Pending(sql, {name}).toInt(), c.committed || c.answer == ui::mrCancel ? 1 : 0);
        form->AnnullaClick();
    }
}

// The VAT number is mandatory for a supplier, whereas the customer cases above are confirmed
// without one. The refusal must come before the post, so that the user can still fill in the
// number in the same record.
TEST_F(SubjectTest, ASupplierWithoutVatNumberIsRefusedWithTheEditOpen)
{
    TFFornitori form(nullptr);
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Insert));
    Set(form.Fornitori, QStringLiteral("ID_CLI"), QStringLiteral("F09"));
    Set(form.Fornitori, QStringLiteral("NOMINATIVO"), QStringLiteral("Senza Partita"));
    ui::DialogScript script;
    form.ConfermaClick();
    // One message only: the confirm stops at the missing value and does not go on to the duplicate
    // question.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().text, QStringLiteral("Il campo 'Partita Iva' deve avere un valore."));
    EXPECT_EQ(form.Fornitori->State(), DataSetState::Insert);
    // Pending also sees rows posted but not committed, so an unchanged 3 proves that the refused
    // record did not reach the table at all.
    EXPECT_EQ(Pending(QStringLiteral("SELECT COUNT(*) FROM FORNITORI")).toInt(), 3);
}

TEST_F(SubjectTest, NewRecordsTakeTheRegistryDefaultsAndPostsStampTheChangeDate)
{
    // Puts an old date on the row first; otherwise a DATA_VAR that already held today's date would
    // pass the check below without any stamp having been made.
    Exec(QStringLiteral("UPDATE CLIENTI SET DATA_VAR = '2020-01-01' WHERE COD_CLI = 1"));
    TFClienti clienti(nullptr);
    ASSERT_TRUE(clienti.DBNavigator1->BtnClick(NavButton::Insert));
    // Read straight after the insert, before anything is typed, so these values can only come from
    // the form's new-record defaults.
    EXPECT_EQ(clienti.Clienti->FieldByName(QStringLiteral("DIVISA")).AsString(), QStringLiteral("EUR"));
    EXPECT_EQ(clienti.Clienti->FieldByName(QStringLiteral("INTERNO")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(clienti.Clienti->FieldByName(QStringLiteral("CONSENSO")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(clienti.Clienti->FieldByName(QStringLiteral("DATA_INS")).AsDate(), QDate::currentDate());
    clienti.AnnullaClick();
    ASSERT_TRUE(clienti.Clienti->Locate(QStringLiteral("COD_CLI"), 1));
    ASSERT_TRUE(clienti.DBNavigator1->BtnClick(NavButton::Edit));
    // Any changed field will do here: the edit only gives the confirm something to post, and
    // DATA_VAR itself is never set by the test.
    Set(clienti.Clienti, QStringLiteral("ZONA"), QStringLiteral("EST"));
    clienti.ConfermaClick();
    EXPECT_EQ(Committed(QStringLiteral("SELECT DATA_VAR FROM CLIENTI WHERE COD_CLI = 1")).toDate(),
              QDate::currentDate());

    TFFornitori fornitori(nullptr);
    ASSERT_TRUE(fornitori.DBNavigator1->BtnClick(NavButton::Insert));
    EXPECT_EQ(fornitori.Fornitori->FieldByName(QStringLiteral("MANTIENIORDINE")).AsString(),
              QStringLiteral("S"));
    EXPECT_EQ(fornitori.Fornitori->FieldByName(QStringLiteral("ORDINEMINIMO")).AsFloat(), 0.0);
    fornitori.AnnullaClick();
}

// The delete guard looks for journal lines by the pair of ledger group and subject code. The line
// (10, 1) holds customer 1; the line (11, 3) has the number of customer 3 but another group, so
// customer 3 can go.
TEST_F(SubjectTest, ASubjectWithJournalLinesCannotBeDeleted)
{
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (1, 1, 10, 1, 'D', 100)"));
    // A line of the same number in another ledger group does not hold the customer back.
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (2, 1, 11, 3, 'A', 100)"));
    TFClienti form(nullptr);
    for (int codCli : {1, 3}) {
        SCOPED_TRACE(codCli);
        ASSERT_TRUE(form.Clienti->Locate(QStringLiteral("COD_CLI"), codCli));
        ui::DialogScript script;
        // The answer serves the confirmation that comes first in both rounds. For customer 1 the
        // guard then adds its own warning, which makes two dialogs; for customer 3 the
        // confirmation is the only one.
        script.Answer(ui::mrOk); // "Eliminare il record?"
        form.DBNavigator1->BtnClick(NavButton::Delete);
        if (codCli == 1) {
            ASSERT_EQ(script.Shown().size(), 2u);
            EXPECT_EQ(script.Last().text, masterdata::kMovimentazioni);
            EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
        } else {
            EXPECT_EQ(script.Shown().size(), 1u);
        }
    }
    // The confirm comes before the counts because Committed does not see a deletion that is still
    // in an open transaction.
    form.ConfermaClick();
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE COD_CLI = 1")).toInt(), 1);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE COD_CLI = 3")).toInt(), 0);
}

TEST_F(SubjectTest, AWrongVatNumberWarnsAndStays)
{
    TFClienti form(nullptr);
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Edit));
    // Must exist before the value is set, since the warning comes up while the field is being
    // changed and not at the confirm.
    ui::DialogScript script;
    // The last digit is the check digit. For 0123456789 the digits in odd places add up to 20 and
    // the doubled ones in even places, less 9 when above 9, to 23; 43 needs a 7 to reach 50, so a
    // number ending in 0 is wrong.
    Set(form.Clienti, QStringLiteral("PART_IVA"), QStringLiteral("01234567890"));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().text, masterdata::kPartitaIvaErrata);
    // The check warns but does not veto: the wrong number stays in the field, unlike the agent's
    // own code as area manager, which is taken out again.
    EXPECT_EQ(form.Clienti->FieldByName(QStringLiteral("PART_IVA")).AsString(),
              QStringLiteral("01234567890"));
    Set(form.Clienti, QStringLiteral("PART_IVA"), QStringLiteral("12345678903")); // valid: no warning
    // The script keeps counting over its whole life, so a total still at 1 means that the second
    // number raised nothing.
    EXPECT_EQ(script.Shown().size(), 1u);
    form.AnnullaClick();
}

TEST_F(SubjectTest, AChosenTownFillsCapAndProvinceAndAnUnknownOneLeavesThem)
{
    // The towns are read through Database3, so the row has to be inserted over that connection and
    // not with Exec, which the other tests use for the registries.
    Dati->Database3->ExecSQL(
        QStringLiteral("INSERT INTO COMUNI (CITTA, CAP, PROVINCIA) VALUES ('Vigevano', '27029', 'PV')"));
    TFClienti form(nullptr);
    ASSERT_TRUE(form.Clienti->Locate(QStringLiteral("COD_CLI"), 1));
    // The blank at the end is deliberate: the town must be found all the same, and CITTA must
    // receive it trimmed.
    form.ScegliCitta(form.Citta, QStringLiteral("Vigevano "));
    EXPECT_EQ(form.Clienti->State(), DataSetState::Edit); // the choice starts the edit
    EXPECT_EQ(form.Clienti->FieldByName(QStringLiteral("CITTA")).AsString(), QStringLiteral("Vigevano"));
    EXPECT_EQ(form.Clienti->FieldByName(QStringLiteral("CAP")).AsString(), QStringLiteral("27029"));
    EXPECT_EQ(form.Clienti->FieldByName(QStringLiteral("PROV")).AsString(), QStringLiteral("PV"));
    // A town that is not in the list is accepted as typed. CAP and province keep what they had,
    // here the 27029 and PV of the town chosen before, because there is nothing to replace them
    // with.
    form.ScegliCitta(form.Citta, QStringLiteral("Atlantide"));
    EXPECT_EQ(form.Clienti->FieldByName(QStringLiteral("CITTA")).AsString(), QStringLiteral("Atlantide"));
    EXPECT_EQ(form.Clienti->FieldByName(QStringLiteral("CAP")).AsString(), QStringLiteral("27029"));
    EXPECT_EQ(form.Clienti->FieldByName(QStringLiteral("PROV")).AsString(), QStringLiteral("PV"));
    // The comparison is with the whole list, so it also shows that typing an unknown town does not
    // add it to COMUNI.
    EXPECT_EQ(masterdata::ElencoComuni(*Dati->Database3), QStringList{QStringLiteral("Vigevano")});
    form.AnnullaClick();
}

TEST_F(SubjectTest, AnAgentCannotBeItsOwnAreaManager)
{
    TFAgenti form(nullptr);
    ASSERT_TRUE(form.Agenti->Locate(QStringLiteral("COD_CLI"), 1));
    ASSERT_TRUE(form.DBNavigator1->BtnClick(NavButton::Edit));
    ui::DialogScript script;
    // The record being edited is agent 1, so the value 1 names the agent itself. The refusal comes
    // at once, on the field change.
    Set(form.Agenti, QStringLiteral("COD_AREA"), 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().text, masterdata::kCapoArea);
    EXPECT_EQ(script.Last().type, ui::DialogType::Error);
    // The refused code is cleared, not put back to the previous one; the next test shows this
    // better, where the field goes from 2 to 0.
    EXPECT_EQ(form.Agenti->FieldByName(QStringLiteral("COD_AREA")).AsInteger(), 0);
    // Another agent's code passes without a dialog, and the earlier refusal does not stop the
    // record from being confirmed.
    Set(form.Agenti, QStringLiteral("COD_AREA"), 2);
    EXPECT_EQ(script.Shown().size(), 1u);
    form.ConfermaClick();
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_AREA FROM AGENTI WHERE COD_CLI = 1")).toInt(), 2);
}

// "Capo Area" is a code typed in the shown form: a name's start, or Alt+Down for the list of agents;
// Enter then confirms the record. An unknown code is refused, and so is the agent itself as its own
// manager: neither confirms the record. Delete clears the manager.
TEST_F(SubjectTest, AreaManagerIsTypedInItsCodeField)
{
    TFAgenti form(nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.Agenti->Locate(QStringLiteral("COD_CLI"), 1));
    // One reference serves the whole test, as it names the field and not a value: each read gives
    // the content of the current record at that moment.
    db::Field &area = form.Agenti->FieldByName(QStringLiteral("COD_AREA"));
    // Queries again at each call, so the test can compare what is stored with what the field holds
    // while an edit is open.
    const auto registrato = [this] {
        return Committed(QStringLiteral("SELECT COD_AREA FROM AGENTI WHERE COD_CLI = 1")).toInt();
    };
    QLineEdit *capo = form.CapoArea->CodeEdit();
    QTest::mouseClick(form.DBNavigator1->Button(NavButton::Edit), Qt::LeftButton);
    // The keys are sent to the inner line edit of the code field, which needs the focus first, as
    // it has for a user typing there.
    capo->setFocus();
    // The start of a name is enough: Enter turns "Ver" into Verdi Anna, code 2, and the same key
    // press confirms the record, which is why the stored value is read right after it.
    QTest::keyClicks(capo, QStringLiteral("Ver"));
    QTest::keyClick(capo, Qt::Key_Return);
    EXPECT_EQ(registrato(), 2);
    EXPECT_EQ(form.CapoArea->currentText(), QStringLiteral("Verdi Anna"));
    QTest::mouseClick(form.DBNavigator1->Button(NavButton::Edit), Qt::LeftButton);
    {
        ui::DialogScript script;
        capo->setFocus();
        capo->selectAll();
        // Code 99 belongs to no agent. The field must keep 2 and the record must stay in edit, or
        // the "1" typed next would find nothing open to change.
        QTest::keyClicks(capo, QStringLiteral("99"));
        QTest::keyClick(capo, Qt::Key_Return);
        EXPECT_EQ(area.AsInteger(), 2);
        capo->selectAll();
        QTest::keyClicks(capo, QStringLiteral("1"));
        QTest::keyClick(capo, Qt::Key_Return);
        // Comparing the full list of texts fixes the order as well as the number: one dialog for
        // each refused Enter, and none asking to confirm the record.
        EXPECT_EQ(script.Texts(),
                  (QStringList{QStringLiteral("Codice non trovato: 99"), masterdata::kCapoArea}));
    }
    // The three checks together describe a refusal: the manager is cleared in the open edit, the
    // edit goes on, and the stored record still has 2.
    EXPECT_EQ(area.AsInteger(), 0);
    EXPECT_EQ(form.Agenti->State(), db::DataSetState::Edit);
    EXPECT_EQ(registrato(), 2);
    capo->selectAll();
    // "Ve" narrows the list to the agents whose name starts that way, hence the single row. Enter
    // on that row then puts its code in the field.
    QTest::keyClicks(capo, QStringLiteral("Ve"));
    QTest::keyClick(capo, Qt::Key_Down, Qt::AltModifier);
    QListWidget *lista = form.CapoArea->List();
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->count(), 1);
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(area.AsInteger(), 2);
    // Drops the choice just made, so the Delete key below starts from the stored manager 2 and its
    // effect can be seen.
    QTest::mouseClick(form.Annulla, Qt::LeftButton);
    capo->setFocus();
    // No click on Edit comes before this, so the key press itself has to open the record for
    // editing.
    QTest::keyClick(capo, Qt::Key_Delete);
    EXPECT_EQ(area.AsInteger(), 0);
    QTest::mouseClick(form.Conferma, Qt::LeftButton);
    // An empty COD_AREA also reads as 0 through toInt, so this holds for a cleared manager.
    EXPECT_EQ(registrato(), 0);
}

// --- Leaving the form ---------------------------------------------------------------------------

class Receiver : public QWidget, public app::SubjectReceiver {
public:
    // Notes archive and code as one string, such as "Clienti 2", so that the tests can compare
    // content, order and number of the hand-backs in one go.
    void RiceviSoggetto(const QString &archivio, int codCli) override
    {
        received << QStringLiteral("%1 %2").arg(archivio).arg(codCli);
    }
    QStringList received;
};

TEST_F(SubjectTest, ExitDropsTheEditAndHandsTheSubjectToItsOwner)
{
    Receiver owner;
    for (bool supplier : {false, true}) {
        // Allocated without an owner to delete it in the test, because the form destroys itself on
        // exit. The cast gives the two branches a common type, which the conditional operator
        // cannot find between two sibling classes.
        masterdata::TFSoggetto *form =
            supplier ? static_cast<masterdata::TFSoggetto *>(new TFFornitori(&owner)) : new TFClienti(&owner);
        QPointer<QWidget> alive(form);
        ASSERT_TRUE(form->Tabella()->Locate(QStringLiteral("COD_CLI"), 2));
        ASSERT_TRUE(form->DBNavigator1->BtnClick(NavButton::Edit));
        Set(form->Tabella(), QStringLiteral("NOMINATIVO"), QStringLiteral("Mai confermato"));
        // The post puts the change into the transaction. Leaving the form must then undo posted
        // work too; cancelling the open edit alone would not be enough.
        form->Tabella()->Post();
        form->CloseBtnClick();
        // A deferred delete is normally carried out only when control returns to the event loop,
        // and this test never goes back there. Without this call the form would still be alive at
        // the next check.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
    EXPECT_EQ(owner.received, (QStringList{QStringLiteral("Clienti 2"), QStringLiteral("Fornitori 2")}));
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOMINATIVO = 'Mai confermato'")).toInt(),
        0);
    // The stricter of the two checks: Pending would also find a name that was left posted but
    // uncommitted.
    EXPECT_EQ(
        Pending(QStringLiteral("SELECT COUNT(*) FROM FORNITORI WHERE NOMINATIVO = 'Mai confermato'")).toInt(),
        0);

    // Agents go back to the name search only.
    auto *agenti = new TFAgenti(&owner);
    agenti->CloseBtnClick();
    // Still the two entries from the loop: closing the agents' form calls nothing on this owner.
    EXPECT_EQ(owner.received.size(), 2);
}

TEST_F(SubjectTest, NewSubjectFromTheNameSearchComesBackToItsCaller)
{
    TRClienti search(nullptr);
    search.Archivio = QStringLiteral("Clienti");
    ui::DialogScript script; // nothing to ask
    ui::ModalDriver driver;
    // The handler has to be registered before ShowModal, which does not return until the dialog
    // closes; everything the user would do inside the dialog therefore happens in here.
    driver.Expect<TRClienti>([](TRClienti &dialog) {
        dialog.BitBtn4Click(); // "&Nuovo": the customer form on a new customer
        // A failed assertion leaves only this handler, not the test, but it does so before the
        // null pointer would be used.
        ASSERT_NE(FClienti, nullptr);
        TFClienti *form = FClienti;
        // The parent is the route back: the customer form hands its subject to its owner, so it
        // has to belong to the search dialog that opened it.
        EXPECT_EQ(form->parent(), &dialog);
        EXPECT_EQ(form->Clienti->State(), DataSetState::Insert);
        Set(form->Clienti, QStringLiteral("ID_CLI"), QStringLiteral("C99"));
        Set(form->Clienti, QStringLiteral("NOMINATIVO"), QStringLiteral("Nuovo Cliente"));
        form->ConfermaClick();
        // Nothing in the search dialog is pressed after this. Receiving the new customer is what
        // closes it with mrOk and fills CodCliScelto.
        form->CloseBtnClick();
    });
    EXPECT_EQ(ui::ShowModal(&search), ui::mrOk);
    const int nuovo = Committed(QStringLiteral("SELECT COD_CLI FROM CLIENTI WHERE ID_CLI = 'C99'")).toInt();
    EXPECT_GT(nuovo, 0);
    EXPECT_EQ(search.CodCliScelto, nuovo);
}

// --- Merge --------------------------------------------------------------------------------------

TEST_F(SubjectTest, MergeRefusesAnEmptyChoiceAndTheSameSubject)
{
    TFClienti form(nullptr);
    ASSERT_TRUE(form.Clienti->Locate(QStringLiteral("COD_CLI"), 2));
    TFBase merge(&form);
    merge.Archivio = QStringLiteral("Clienti");
    merge.CodCliVecchio = 2;
    merge.Tabella = form.Clienti;
    // The dialog must be on screen for the isVisible check at the end to mean that a refusal keeps
    // it open for another choice.
    merge.show();
    ui::DialogScript script;
    // First attempt with nothing chosen, second with customer 2 chosen, which is also
    // CodCliVecchio. Both are refused before any question is asked.
    merge.BitBtn1Click();
    merge.Scegli(2);
    merge.BitBtn1Click();
    EXPECT_EQ(script.Texts(),
              (QStringList{QStringLiteral("Non è stato specificato nessun nominativo."),
                           QStringLiteral("Il nuovo nominativo specificato coincide con il vecchio.")}));
    EXPECT_TRUE(merge.isVisible());
    // CodCliBase stays 0 as long as no merge has gone through; the failing merge further down
    // relies on the same rule.
    EXPECT_EQ(merge.CodCliBase, 0);
}

TEST_F(SubjectTest, MergeRepointsTheReferencesAndDeletesTheOldSubject)
{
    // Set before the form is built, as the visible "Trasferisci" button checked below depends on
    // it.
    Setting(QStringLiteral("TRASFERISCI"), QStringLiteral("S"));
    // The three rows refer to customer 2 in three ways: the journal by ledger group and COD_SUB,
    // the invoice by archive name and CODICE, the destination by COD_CLI. The merge must re-point
    // each of them to 1 before customer 2 can disappear.
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (1, 1, 10, 2, 'D', 100)"));
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE) VALUES (7, 1, 'Clienti', 2)"));
    Exec(QStringLiteral(
        "INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'D1', 'Magazzino')"));
    TFClienti form(nullptr);
    ASSERT_TRUE(form.Trasferisci->isVisible());
    ASSERT_TRUE(form.Clienti->Locate(QStringLiteral("COD_CLI"), 2));
    ui::ModalDriver driver;
    // TrasferisciClick opens the merge dialog modally, so the choice and the confirm are prepared
    // here and run while that call is waiting.
    driver.Expect<TFBase>([](TFBase &merge) {
        merge.Scegli(1);
        merge.BitBtn1Click();
    });
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    form.TrasferisciClick();
    EXPECT_EQ(script.Texts(), (QStringList{QStringLiteral("Confermi trasferimento anagrafica ?"),
                                           QStringLiteral("Trasferimento completato correttamente.")}));
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE COD_CLI = 2")).toInt(), 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_SUB FROM PRIMANOTA WHERE SERIEPRIMA = 1")).toInt(), 1);
    EXPECT_EQ(Committed(QStringLiteral("SELECT CODICE FROM FATTURE WHERE SERIEPRIMA = 7")).toInt(), 1);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_CLI FROM DESTINAZIONI WHERE ID_CLI = 'D1'")).toInt(), 1);
    EXPECT_EQ(form.Clienti->FieldByName(QStringLiteral("COD_CLI")).AsInteger(), 1); // the base subject shown
    // The merge ends by committing, yet the forms work inside an open transaction; one must be
    // running again for the next edit.
    EXPECT_TRUE(Dati->Database2->InTransaction());
}

TEST_F(SubjectTest, AFailingMergeIsRolledBack)
{
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (1, 1, 10, 2, 'D', 100)"));
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE) VALUES (7, 1, 'Clienti', 2)"));
    // Another workstation holds the document: the merge cannot re-point it.
    m_observer.varnetica->StartTransaction();
    // The new PROTOCOLLO does not matter. The uncommitted update keeps the row locked, and that
    // makes the merge's own update of the invoice fail.
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE FATTURE SET PROTOCOLLO = 2 WHERE SERIEPRIMA = 7"));
    TFClienti form(nullptr);
    ASSERT_TRUE(form.Clienti->Locate(QStringLiteral("COD_CLI"), 2));
    TFBase merge(&form);
    merge.Archivio = QStringLiteral("Clienti");
    merge.CodCliVecchio = 2;
    merge.Tabella = form.Clienti;
    merge.show();
    merge.Scegli(1);
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    merge.BitBtn1Click();
    // Releases the row only after the attempt; any earlier and the merge would have succeeded.
    m_observer.varnetica->Rollback();
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Last().text, QStringLiteral("Errore nel trasferimento dell'anagrafica."));
    EXPECT_EQ(script.Last().type, ui::DialogType::Error);
    EXPECT_EQ(merge.CodCliBase, 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE COD_CLI = 2")).toInt(), 1);
    // The journal line was not locked, so it could have been changed on its own. Its unchanged 2
    // shows that the merge is all or nothing.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_SUB FROM PRIMANOTA WHERE SERIEPRIMA = 1")).toInt(), 2);
}

// --- Import ---------------------------------------------------------------------------------------

// A dBase file in the Windows code page, as the programs that export customers write it.
void WriteDbf(const QString &path, const QList<QStringList> &rows)
{
    // The second argument records the language driver in the file, 87 being the one for the
    // Windows ANSI code page, so that a reader can tell how to decode the accented letters.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/87");
    // Returns from this helper only: the calling test goes on and fails later, when the import
    // finds no usable file.
    ASSERT_NE(dbf, nullptr);
    // The values in a row are placed by position, so each row must follow this order.
    const char *fields[] = {"CODICE", "RAGIONE1", "RAGIONE2", "CITTA", "PART_IVA", "TELEX"};
    for (const char *field : fields)
        DBFAddField(dbf, field, FTString, 30, 0);
    QStringEncoder windows("windows-1252");
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows.at(row).size(); ++column) {
            // Stored in a named array because the encoder returns a temporary object, and the
            // pointer passed on the next line needs bytes that outlive it.
            const QByteArray bytes = windows(rows.at(row).at(column));
            DBFWriteStringAttribute(dbf, row, column, bytes.constData());
        }
    // Closing writes the last record and the header with the record count, so it must happen
    // before the import reads the file.
    DBFClose(dbf);
}

TEST_F(SubjectTest, ImportUpdatesCustomersByCodeAndAppendsTheOthers)
{
    // The process id keeps test runs going on at the same time from overwriting each other's file.
    const QString path =
        QDir::temp().filePath(QStringLiteral("clienti_%1.dbf").arg(QCoreApplication::applicationPid()));
    WriteDbf(path, {{QStringLiteral("C01"), QStringLiteral("Rossi Mario & Figli"), QString(),
                     QStringLiteral("Milano"), QStringLiteral("01234567897"), QStringLiteral("348 9")},
                    {QStringLiteral("C50"), QStringLiteral("Caffè Città"), QStringLiteral("Bar"),
                     QStringLiteral("Forlì"), QString(), QString()}});
    TFClienti form(nullptr);
    TFImpCli import(&form);
    import.ScegliFile(path);
    ui::DialogScript script;
    import.BitBtn1Click();
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(import.Label1->text(), QStringLiteral("Aggiornamento completato."));
    EXPECT_FALSE(import.BitBtn1->isEnabled());
    // The registry starts with 4 customers. C01 is matched by its code and updated in place, C50
    // is new and appended, which gives 5.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")).toInt(), 5);
    EXPECT_EQ(Committed(QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE ID_CLI = 'C01'")).toString(),
              QStringLiteral("Rossi Mario & Figli"));
    // The TELEX column of the file ends up in CELLULARE.
    EXPECT_EQ(Committed(QStringLiteral("SELECT CELLULARE FROM CLIENTI WHERE ID_CLI = 'C01'")).toString(),
              QStringLiteral("348 9"));
    // The accents in these two values are single bytes in the file, so they come out right only if
    // the import decodes the Windows code page.
    EXPECT_EQ(Committed(QStringLiteral("SELECT NOMINATIVO || '/' || CITTA FROM CLIENTI WHERE ID_CLI = 'C50'"))
                  .toString(),
              QStringLiteral("Caffè Città/Forlì"));
    EXPECT_EQ(Committed(QStringLiteral("SELECT DIVISA FROM CLIENTI WHERE ID_CLI = 'C50'")).toString(),
              QStringLiteral("EUR")); // the new-record defaults applied
    QFile::remove(path);
}

TEST_F(SubjectTest, BrowseTakesTheFileChosenInTheFileDialog)
{
    TFClienti form(nullptr);
    TFImpCli import(&form);
    import.show();
    ui::DialogScript script;
    // The path need not exist: the browse button only carries the chosen name into the edit field
    // and enables the import, without opening the file.
    script.Type(QStringLiteral("/dati/clienti.dbf"));
    QTest::mouseClick(import.BitBtn3, Qt::LeftButton);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().kind, ui::ShownDialog::Kind::OpenFile);
    EXPECT_EQ(script.Last().text, QStringLiteral("File DBase (*.dbf)"));
    EXPECT_EQ(import.Edit1->text(), QStringLiteral("/dati/clienti.dbf"));
    EXPECT_TRUE(import.BitBtn1->isEnabled());
    // Cancelled: the file chosen before stays.
    script.CancelInput();
    QTest::mouseClick(import.BitBtn3, Qt::LeftButton);
    EXPECT_EQ(import.Edit1->text(), QStringLiteral("/dati/clienti.dbf"));
}

TEST_F(SubjectTest, ABadImportRowOrAnUnreadableFileRollsEverythingBack)
{
    const QString path =
        QDir::temp().filePath(QStringLiteral("cattivo_%1.dbf").arg(QCoreApplication::applicationPid()));
    // The second row has no name: the whole file is refused, the first row's update too.
    WriteDbf(path,
             {{QStringLiteral("C01"), QStringLiteral("Cambiato"), QString(), QString(), QString(), QString()},
              {QStringLiteral("C60"), QString(), QString(), QString(), QString(), QString()}});
    // The second way to fail: a plain text file with the dbf extension, which cannot be read at
    // all, as opposed to a readable file with a bad row.
    const QString notDbf =
        QDir::temp().filePath(QStringLiteral("nondbf_%1.dbf").arg(QCoreApplication::applicationPid()));
    QFile text(notDbf);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("non sono un archivio\n");
    text.close();
    auto *form = new TFClienti(nullptr);
    for (const QString &file : {path, notDbf}) {
        SCOPED_TRACE(file.toStdString());
        TFImpCli import(form);
        import.ScegliFile(file);
        ui::DialogScript script;
        import.BitBtn1Click();
        ASSERT_EQ(script.Shown().size(), 1u);
        // Only the beginning is compared, since the two files fail for different reasons and the
        // rest of the message may differ.
        EXPECT_TRUE(script.Last().text.startsWith(QStringLiteral("Aggiornamento non riuscito")));
        EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
        EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")).toInt(), 4);
        // Read as Pending because the first row would already have changed the name to "Cambiato"
        // in the transaction; the old name shows that this was rolled back, not merely left
        // uncommitted.
        EXPECT_EQ(Pending(QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE ID_CLI = 'C01'")).toString(),
                  QStringLiteral("Rossi Mario"));
    }
    delete form;
    QFile::remove(path);
    QFile::remove(notDbf);
}

} // namespace

namespace {

// Types as a user would, with the focus on the field, and then lets queued events run so that the
// form has reacted before the next step.
void TypeInto(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QTest::keyClicks(widget, text);
    QApplication::processEvents();
}

// A new customer typed into the form: "&Conferma" shows the code stored; Esc with another record
// being typed asks about it first, and Cancel keeps the form and the typing.
TEST_F(SubjectTest, TheCustomerFormShowsWhatItStoredAndAsksBeforeEscDropsTyping)
{
    auto *form = new TFClienti(nullptr);
    ShowActive(form);
    QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
    TypeInto(form->DBEdit1, QStringLiteral("C77"));
    TypeInto(form->DBEdit2, QStringLiteral("Bianchi Mario"));
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Conferma, Qt::LeftButton);
        // On failure the texts of the unexpected dialogs are printed, which tells why the confirm
        // stopped.
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT ID_CLI FROM CLIENTI WHERE NOMINATIVO = 'Bianchi Mario'")).toString(),
        QStringLiteral("C77"));
    EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("C77"));
    EXPECT_EQ(form->DBEdit2->text(), QStringLiteral("Bianchi Mario"));

    QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
    TypeInto(form->DBEdit2, QStringLiteral("Verdi Anna"));
    // Esc may close and destroy the form, so it is watched through a guarded pointer that turns
    // null by itself.
    QPointer<QWidget> alive(form);
    {
        ui::DialogScript script;
        script.Answer(ui::mrCancel);
        QTest::keyClick(form->DBEdit2, Qt::Key_Escape);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text, masterdata::kConfermaVariazioni);
    }
    ASSERT_TRUE(alive);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->DBEdit2->text(), QStringLiteral("Verdi Anna"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(form->DBEdit2, Qt::Key_Escape);
        // Yes saves the typing instead of dropping it: the count below finds Verdi Anna, although
        // no code was typed for her.
        EXPECT_EQ(script.Last().text, masterdata::kConfermaVariazioni);
    }
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOMINATIVO = 'Verdi Anna'")).toInt(), 1);
    QApplication::processEvents();
    // Both endings are accepted, the form destroyed or just hidden. The delete after it covers the
    // second and does nothing on a null pointer.
    EXPECT_TRUE(!alive || !alive->isVisible());
    delete alive.data();
}

// Tab goes through the customer and supplier forms as they are laid out: a street typed after
// the name with Tab lands in "Indirizzo". A new supplier without "Codice" is refused by that
// caption.
TEST_F(SubjectTest, TabFollowsTheLayoutAndAMissingSupplierCodeIsNamedByItsCaption)
{
    for (bool fornitore : {false, true}) {
        SCOPED_TRACE(fornitore);
        masterdata::TFSoggetto *form = fornitore
                                           ? static_cast<masterdata::TFSoggetto *>(new TFFornitori(nullptr))
                                           : new TFClienti(nullptr);
        ShowActive(form);
        QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
        // DBEdit2 is reached through each form's own type, so the base pointer has to be cast back
        // according to the round of the loop.
        ui::DBEdit *nominativo =
            fornitore ? static_cast<TFFornitori *>(form)->DBEdit2 : static_cast<TFClienti *>(form)->DBEdit2;
        TypeInto(nominativo, QStringLiteral("Rossi Forniture"));
        QStringList campi;
        for (int i = 0; i < 7; ++i) {
            // The key goes to whichever widget has the focus now, so each round continues from
            // where the last Tab landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto *campo = qobject_cast<ui::DBEdit *>(QApplication::focusWidget());
            // A stop on anything that is not a bound edit is noted as "?", which keeps the
            // positions in the list and shows where the order breaks.
            campi << (campo && campo->GetField() ? campo->GetField()->FieldName().toUpper()
                                                 : QStringLiteral("?"));
        }
        EXPECT_EQ(campi, (QStringList{QStringLiteral("AGGIUNTIVA"), QStringLiteral("INDIRIZZO"),
                                      QStringLiteral("CAP"), QStringLiteral("CITTA"), QStringLiteral("PROV"),
                                      QStringLiteral("COD_FISC"), QStringLiteral("PART_IVA")}));
        if (fornitore) {
            // The seventh Tab left the focus on PART_IVA. Filling it satisfies the supplier's
            // other mandatory field, so the missing code is the only thing left to complain about.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01234567897"));
            ui::DialogScript script;
            QTest::mouseClick(form->Conferma, Qt::LeftButton);
            EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Il campo 'Codice' deve avere un valore.")});
            EXPECT_EQ(Pending(QStringLiteral("SELECT COUNT(*) FROM FORNITORI WHERE NOMINATIVO = 'Rossi "
                                             "Forniture'"))
                          .toInt(),
                      0);
        }
        // The insert is still open in both rounds, after the refusal for the supplier and
        // untouched for the customer, so it is dropped before the form is deleted.
        form->Tabella()->Cancel();
        delete form;
    }
}

} // namespace
