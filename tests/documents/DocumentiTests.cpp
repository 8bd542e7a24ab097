// The document form: opening, model application, model change, restart, kept lists and
// closing, on a real company and local store.

#include "DocumentFixture.h"

#include "app/Commands.h"
#include "app/CopieInUso.h"
#include "app/SaldoDocumento.h"
#include "documents/DocumentForms.h"
#include "documents/Documenti.h"
#include "documents/MovGio.h"
#include "documents/Tabelle.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/Accelerators.h"
#include "support/ActiveWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using documents::Copia;

namespace {

// Each test gets a fresh company with three models and a main window, opens real document forms on
// it and calls their handlers directly. Results are read back from the form's header, lines and
// widgets, or by SQL from the tables beneath. A DialogScript supplies the answers to message boxes
// and records their texts, and a ModalDriver works the modal forms. Both must exist before the
// call that opens the dialog.
class DocumentiTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The counter stands at 7, so a Fattura is proposed number 8. The row must still read 7
        // afterwards, because a proposal takes nothing.
        Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Fattura', 7)"));
        // A sales invoice with everything shown, a service note, a bare supplier order.
        Model(QStringLiteral("FAT"), QStringLiteral("Fattura"),
              {{"TIPO", "Fattura"},
               {"CAUSALE", "VEN"},
               {"PUNTATORE", "Fattura"},
               {"SERIE", "A"},
               {"NUMERAZIONE", {}},
               {"INTESTAZIONE", {}},
               {"TOTALI", {}},
               {"SCADENZE", {}},
               {"CODA", {}},
               {"CALCOLAPROVVIGIONI", {}},
               {"COLONNASCONTO1", {}},
               {"COLONNACOLLI", {}},
               {"ABILITASPESE1", {}},
               {"SPESE1", "Trasporto"},
               {"FISSO1", 5.5},
               {"CAUSALETRASPORTO", "Vendita"},
               {"MODELLOESENTE", {}}});
        // PRESTAZIONE is what sets this model apart: it hides the line grid and shows a panel in
        // its place.
        Model(QStringLiteral("PRE"), QStringLiteral("Prestazione"),
              {{"TIPO", "Fattura"},
               {"CAUSALE", "VEN"},
               {"PRESTAZIONE", {}},
               {"INTESTAZIONE", {}},
               {"TOTALI", {}}});
        // It has no NUMERAZIONE and no SERIE, so a document on it has a null number and no series
        // box. Its causale ACQ differs from the VEN that Line writes, which lets a test see
        // whether the lines were adapted.
        Model(QStringLiteral("ORD"), QStringLiteral("Ordine fornitore"),
              {{"TIPO", "Ordine"}, {"CAUSALE", "ACQ"}, {"TOTALIQUANTITA", {}}, {"IMPOSTADISTINTA", {}}});
        // New forms start on this workstation's preferred model, so tests that name no model are
        // working on FAT. One test further down clears the setting.
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAT"));
        m_main = new test::TMain;
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, so that whatever it still owns is
        // destroyed while the data is there.
        delete m_main.data();
        DocumentTest::TearDown();
    }

    // Pending events are run after show, so that the form has finished opening when the caller
    // looks at it. A form that needs an initial article can't use this helper: the article has to
    // be set between construction and show.
    TFDocumenti *Open(QWidget *owner)
    {
        auto *form = new TFDocumenti(owner);
        form->show();
        QApplication::processEvents();
        return form;
    }
    // Titles come from the grid's model, in the model's own column order, not from what is painted
    // on screen.
    static QStringList Headers(const TFDocumenti &form)
    {
        QStringList titles;
        const QAbstractItemModel *model = form.DBGrid1->model();
        for (int i = 0; i < model->columnCount(); ++i)
            titles << model->headerData(i, Qt::Horizontal).toString();
        return titles;
    }
    // A page the model excludes stays in the tab widget with its tab hidden, so counting tabs
    // isn't enough. The names come back in tab order.
    static QStringList Pages(const TFDocumenti &form)
    {
        QStringList pages;
        for (int i = 0; i < form.PageControl1->count(); ++i)
            if (form.PageControl1->isTabVisible(i)) pages << form.PageControl1->tabText(i);
        return pages;
    }
    // The raw variant is returned so that a test can tell a null field from a zero, as it must for
    // the number of an unnumbered document.
    static QVariant Header(const TFDocumenti &form, const char *field)
    {
        return form.Intestazione()->FieldByName(QLatin1String(field)).Value();
    }
    // The causale is always VEN, whatever the form's model. After a change to ORD, a line still at
    // VEN was therefore kept, and one at ACQ was adapted.
    static void Line(TFDocumenti &form, const QString &descrizione)
    {
        db::Table *mov = form.Righe();
        mov->Append();
        mov->FieldByName(QStringLiteral("Descrizione")).SetAsString(descrizione);
        mov->FieldByName(QStringLiteral("Id_Mag")).SetAsString(QStringLiteral("VEN"));
        mov->Post();
    }
    // The code is posted to the header first, so ModelloScelto finds it there. If the document
    // already has lines the handler asks a question, and the caller needs a DialogScript in place.
    static void ChooseModel(TFDocumenti &form, const QString &codice)
    {
        db::Table *t = form.Intestazione();
        t->Edit();
        t->FieldByName(QStringLiteral("Documento")).SetAsString(codice);
        t->Post();
        form.ModelloScelto();
    }
    // Looks in the local store, where the forms' numbered copies live, not in the company
    // database.
    bool Exists(const QString &table) { return m_dati->Database3->TableExists(table); }

    // A QPointer turns null if the window is destroyed earlier, and deleting null in TearDown does
    // nothing.
    QPointer<QWidget> m_main;
};

// The model-1 layout reads the partner's balance through the open document form: none while no
// document form is open.
TEST_F(DocumentiTest, TheBalanceForTheLayoutIsReadOnlyWhileADocumentFormIsOpen)
{
    documents::RegisterDocumentForms();
    // One debit of 1000 on account 10/1, dated 10 January 2026, falls before the closing date of
    // 31 December that the balance is asked for.
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (1, ?, 'EUR')"),
         {QDateTime(QDate(2026, 1, 10), QTime(0, 0))});
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                        "VALUES (1, 1, 10, 1, 'D', 1000)"));
    // Leggi can be empty, so it is checked before the first call.
    ASSERT_TRUE(app::SaldoDocumento::Leggi);
    const QDate fine(2026, 12, 31);
    // No value is different from a balance of zero: without an open form the reader has nothing to
    // read through.
    EXPECT_FALSE(app::SaldoDocumento::Leggi(10, 1, fine).has_value());
    QPointer<TFDocumenti> form = Open(m_main);
    const std::optional<double> saldo = app::SaldoDocumento::Leggi(10, 1, fine);
    ASSERT_TRUE(saldo.has_value());
    // Only the size is compared, which leaves open the sign a debit balance is given.
    EXPECT_DOUBLE_EQ(std::abs(*saldo), 1000);
    // Deleting destroys the form at once, so the next line already runs with no document form
    // alive.
    delete form.data();
    EXPECT_FALSE(app::SaldoDocumento::Leggi(10, 1, fine).has_value());
}

// Two forms made by the same command must share nothing but the workstation's model: each has its
// own number, and that number names its local tables.
TEST_F(DocumentiTest, EachClickOpensAFormOfItsOwnOnTheWorkstationModel)
{
    documents::RegisterDocumentForms();
    const app::FormCommand *command =
        app::CommandRegistry::Instance().Find(app::Command::RegistrazioneDocumenti);
    ASSERT_NE(command, nullptr);
    ASSERT_NE(app::CommandRegistry::Instance().Find(app::Command::ModelliDocumenti), nullptr);
    // The command returns a general widget pointer. The cast holds because this command is
    // registered to create a TFDocumenti. It only creates the form, so the test shows it.
    auto *first = static_cast<TFDocumenti *>(command->create(m_main));
    first->show();
    auto *second = static_cast<TFDocumenti *>(command->create(m_main));
    second->show();
    QApplication::processEvents();
    // The global points to the form opened last, not to the first one.
    EXPECT_EQ(FDocumenti, second);
    EXPECT_NE(first->Tabelle()->Numero(), second->Tabelle()->Numero());
    EXPECT_EQ(first->windowTitle(),
              QStringLiteral("Gestione Documenti - ") + first->Tabelle()->NomeCopia(Copia::Mov));
    EXPECT_EQ(first->Tabelle()->NomeCopia(Copia::Mov),
              QStringLiteral("Mov%1").arg(first->Tabelle()->Numero()));
    EXPECT_EQ(first->TipoProprietario(), TFDocumenti::Proprietario::Principale);
    EXPECT_EQ(Header(*first, "Documento").toString(), QStringLiteral("FAT"));
    EXPECT_EQ(Header(*first, "Data").toDate(), QDate::currentDate());
    EXPECT_EQ(Header(*first, "Divisa").toString(), QStringLiteral("EUR"));
    // The archive of the other party follows the model: Clienti for FAT here, Fornitori once ORD
    // is chosen in the next test.
    EXPECT_EQ(first->ArkRif, QStringLiteral("Clienti"));
    EXPECT_EQ(first->TipoMov, QStringLiteral("Scarico"));
    EXPECT_EQ(first->CausaleMag, QStringLiteral("Vendita"));
    EXPECT_TRUE(first->DocumentoEsente);
    // Lines typed in one form stay in its copy.
    Line(*first, QStringLiteral("Viti"));
    EXPECT_EQ(second->Righe()->RecordCount(), 0);
}

// Goes from the full model to the bare one and then to the service one on the same form, so each
// step also shows that what the previous model had switched on is taken away again.
TEST_F(DocumentiTest, TheModelDecidesPagesFieldsColumnsAndTheProposedNumber)
{
    TFDocumenti *form = Open(m_main);
    EXPECT_EQ(Pages(*form),
              (QStringList{QStringLiteral("Intestazione"), QStringLiteral("Distinta"), QStringLiteral("Coda"),
                           QStringLiteral("Scadenze"), QStringLiteral("Trasporto")}));
    // Titles are compared by position, and "Confez." rightly occurs twice. Sc1% and Colli are
    // there because FAT sets COLONNASCONTO1 and COLONNACOLLI; under ORD, which sets neither, they
    // disappear.
    EXPECT_EQ(
        Headers(*form),
        (QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione Prodotto"), QStringLiteral("UM"),
                     QStringLiteral("Colli"), QStringLiteral("Confez."), QStringLiteral("Omag"),
                     QStringLiteral("Confez."), QStringLiteral("Tot. Qnt."), QStringLiteral("Prezzo"),
                     QStringLiteral("Sc1%"), QStringLiteral("Importi"), QStringLiteral("Iva")}));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabIntestazione);
    // isHidden reads the widget's own flag. isVisible would also be false for a widget merely
    // sitting on a page that isn't in front.
    EXPECT_FALSE(form->ComboSerie->isHidden());
    EXPECT_FALSE(form->PanelAgente->isHidden());
    // The array counts from 0 and the model's fields from 1: ABILITASPESE1, SPESE1 and FISSO1
    // govern element 0, with its label and its 5.5. Element 1 isn't enabled and stays hidden.
    EXPECT_FALSE(form->EditSpesa[0]->isHidden());
    EXPECT_TRUE(form->EditSpesa[1]->isHidden());
    EXPECT_EQ(form->LabelSpesa[0]->text(), QStringLiteral("Trasporto"));
    EXPECT_EQ(Header(*form, "Spesa1").toDouble(), 5.5);
    EXPECT_EQ(Header(*form, "Tipo").toString(), QStringLiteral("Fattura"));
    EXPECT_EQ(Header(*form, "Causale").toString(), QStringLiteral("VEN"));
    EXPECT_EQ(Header(*form, "Aspetto").toString(), QStringLiteral("Cartoni e/o termoretraibili"));
    // The number is proposed from the counter and not taken.
    EXPECT_EQ(Header(*form, "Numero").toInt(), 8);
    EXPECT_EQ(Header(*form, "Serie").toString(), QStringLiteral("A"));
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Fattura'")).toInt(), 7);

    // The document has no lines yet, so the change asks nothing and no script is needed.
    ChooseModel(*form, QStringLiteral("ORD"));
    EXPECT_EQ(Pages(*form), QStringList{QStringLiteral("Distinta")});
    EXPECT_EQ(Headers(*form),
              (QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione Prodotto"),
                           QStringLiteral("UM"), QStringLiteral("Quantità"), QStringLiteral("Prezzo"),
                           QStringLiteral("Importi"), QStringLiteral("Iva")}));
    // The 8 proposed under FAT must not survive the change: the field becomes null, not 0.
    EXPECT_TRUE(Header(*form, "Numero").isNull());
    EXPECT_TRUE(form->ComboSerie->isHidden());
    EXPECT_EQ(form->ArkRif, QStringLiteral("Fornitori"));
    EXPECT_TRUE(form->SoloTotaleQuantita);

    // An unknown model changes nothing.
    const QStringList headers = Headers(*form);
    // Calls InitModello directly and leaves the header on ORD, so what is compared is the layout
    // ORD left behind.
    form->InitModello(QStringLiteral("XXX"));
    EXPECT_EQ(Headers(*form), headers);
    EXPECT_EQ(Pages(*form), QStringList{QStringLiteral("Distinta")});
    EXPECT_EQ(form->ArkRif, QStringLiteral("Fornitori"));

    ChooseModel(*form, QStringLiteral("PRE"));
    EXPECT_TRUE(form->DBGrid1->isHidden());
    EXPECT_FALSE(form->PanelPrestazione->isHidden());
    EXPECT_TRUE(Header(*form, "Prestazione").toBool());
}

// With lines present, a change of model asks whether to adapt their causale: No leaves VEN, Yes
// writes ACQ. The restart at the end covers the supplier proposed for an order.
TEST_F(DocumentiTest, ChangingTheModelOfADocumentWithLinesAsksAboutTheirCausale)
{
    TFDocumenti *form = Open(m_main);
    Line(*form, QStringLiteral("Viti"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        ChooseModel(*form, QStringLiteral("ORD"));
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Vuoi modificare la causale di magazzino della distinta "
                                             "articoli, adeguandola così al modello scelto?")});
    }
    EXPECT_EQ(form->Righe()->FieldByName(QStringLiteral("Id_Mag")).AsString(), QStringLiteral("VEN"));
    {
        // The same model is chosen again, and the question comes up again. The braces end the
        // first script before this one starts.
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        ChooseModel(*form, QStringLiteral("ORD"));
    }
    EXPECT_EQ(form->Righe()->FieldByName(QStringLiteral("Id_Mag")).AsString(), QStringLiteral("ACQ"));

    // A supplier order without supplier takes the group's head office, when there is one.
    Setting(QStringLiteral("MODELLOORD"), QStringLiteral("ORD"));
    // Without GRUPPO the order keeps supplier code 0. Once GRUPPO is 42, the same restart puts 42
    // in the header. The restart also empties the lines.
    form->Riavvio(QStringLiteral("ORD"));
    EXPECT_EQ(Header(*form, "Codice").toInt(), 0);
    Setting(QStringLiteral("GRUPPO"), 42);
    form->Riavvio(QStringLiteral("ORD"));
    EXPECT_EQ(Header(*form, "Codice").toInt(), 42);
    EXPECT_EQ(form->Righe()->RecordCount(), 0);
}

// CONSERVADISTINTE keeps the lines of a closed form and CONFERMADISTINTE makes the form ask first.
// The question comes only when the main window owns the form and there are lines; otherwise the
// lines are dropped silently.
TEST_F(DocumentiTest, CloseKeepsOrDropsTheLines)
{
    Setting(QStringLiteral("CONSERVADISTINTE"), QStringLiteral("S"));
    Setting(QStringLiteral("CONFERMADISTINTE"), QStringLiteral("S"));
    const struct {
        const char *name;
        bool mainOwner;
        bool lines;
        int answer; // mrNone: no question
        // Whether the local Mov table must still exist after the close.
        bool kept;
    } cases[] = {{"declined", true, true, ui::mrNo, false},
                 {"confirmed", true, true, ui::mrYes, true},
                 {"empty lines", true, false, ui::mrNone, false},
                 {"another owner", false, true, ui::mrNone, false}};
    test::TFAltro other;
    for (const auto &c : cases) {
        // The cast makes the result a plain widget pointer for either owner.
        TFDocumenti *form = Open(c.mainOwner ? static_cast<QWidget *>(m_main) : &other);
        if (c.lines) Line(*form, QStringLiteral("Viti"));
        // The name is read before closing, because the form isn't touched again afterwards.
        const QString mov = form->Tabelle()->NomeCopia(Copia::Mov);
        ui::DialogScript script;
        if (c.answer != ui::mrNone) script.Answer(c.answer);
        form->close();
        EXPECT_EQ(int(script.Shown().size()), c.answer == ui::mrNone ? 0 : 1) << c.name;
        EXPECT_EQ(Exists(mov), c.kept) << c.name;
        // Dropping the three letters of "Mov" leaves the form's number, so Mov5 leads to Int5.
        // That header copy goes in every case, even when the lines are kept.
        EXPECT_FALSE(Exists(QStringLiteral("Int%1").arg(mov.mid(3)))) << c.name;
        // The name is released even if the table stays, which is what lets another form open the
        // kept list later.
        EXPECT_FALSE(app::CopiaInUso(mov)) << c.name;
    }
}

// Here CONFERMADISTINTE isn't set, so closing keeps the lines without a question. The test then
// tries a list in use, loads the kept one and saves it.
TEST_F(DocumentiTest, AKeptListOpensInPlaceOfTheFormsLines)
{
    Setting(QStringLiteral("CONSERVADISTINTE"), QStringLiteral("S"));
    TFDocumenti *old = Open(m_main);
    Line(*old, QStringLiteral("Conservata"));
    const QString kept = old->Tabelle()->NomeCopia(Copia::Mov);
    old->close();
    ASSERT_TRUE(Exists(kept));

    // Stays open so that its own list is in use when the other form asks for it.
    TFDocumenti *holder = Open(m_main);
    TFDocumenti *form = Open(m_main);
    Line(*form, QStringLiteral("Mia"));
    {
        // A list another form holds is refused and the form keeps its lines.
        ui::ModalDriver driver;
        // The expectation is set before the click, since the click runs the modal list and returns
        // only after it has closed. Capturing by reference is fine for the same reason.
        driver.Expect<TFDistinte>([&](TFDistinte &list) {
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Documenti"));
            list.Scegli(holder->Tabelle()->NomeCopia(Copia::Mov));
            list.accept();
        });
        ui::DialogScript script;
        form->ApriDistinte1Click();
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Impossibile caricare il documento. Distinta già in uso.")});
    }
    EXPECT_TRUE(form->Righe()->Locate(QStringLiteral("Descrizione"), QStringLiteral("Mia")));
    {
        ui::ModalDriver driver;
        driver.Expect<TFDistinte>([&](TFDistinte &list) {
            list.Scegli(kept);
            // Alt+A is "&Apri"'s alone.
            EXPECT_EQ(test::SharedAccelerators(&list), QStringList());
            // Keys go to the focused widget of the active window, so activation has to succeed
            // before the key is sent. A failed ASSERT inside the lambda leaves only the lambda,
            // not the test.
            ASSERT_TRUE(test::Activated(&list));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            // A button pressed by its key clicks as it comes up.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }));
        });
        form->ApriDistinte1Click();
    }
    // The title now carries the name of the loaded table in place of the form's own copy.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Documento ") + kept);
    ASSERT_EQ(form->Righe()->RecordCount(), 1);
    EXPECT_EQ(form->Righe()->FieldByName(QStringLiteral("Descrizione")).AsString(),
              QStringLiteral("Conservata"));
    // The grid must follow the switch too, not only the dataset behind it.
    EXPECT_EQ(form->DBGrid1->model()->rowCount(), 1);

    // Saving copies the lines to the saved list.
    ui::DialogScript script;
    // Saved twice on purpose: the list must still hold one row, so a second save replaces the rows
    // and doesn't add to them.
    form->SalvaDistinte1Click();
    form->SalvaDistinte1Click();
    EXPECT_EQ(script.Texts().last(), QStringLiteral("Distinta salvata con successo."));
    EXPECT_EQ(Local(QStringLiteral("SELECT COUNT(*) FROM Mov1")).toInt(), 1);
    // The menu offers the lists only in a form of the main window.
    form->AggiornaMenu();
    EXPECT_TRUE(form->Azione(QStringLiteral("Apri Distinte"))->isVisible());
    EXPECT_FALSE(form->Azione(QStringLiteral("Modifica Estremi"))->isVisible());
    EXPECT_TRUE(form->Azione(QStringLiteral("Registra"))->isEnabled()); // a new document registers
}

TEST_F(DocumentiTest, TheReservedModelsStayHiddenWhileAFormCloses)
{
    Model(QStringLiteral("RIS"), QStringLiteral("Riservato"), {{"RISERVATO", "S"}});
    // Every model except RIS gets an explicit N, including those whose flag was null. RIS keeps
    // its S, since neither half of the condition matches it.
    Exec(QStringLiteral("UPDATE MODELLI SET RISERVATO = 'N' WHERE RISERVATO IS NULL OR CODICE <> 'RIS'"));
    m_dati->Modelli->SetFiltered(true); // as the login sets it for a profile with VisualizzaModelli
    TFDocumenti *first = Open(m_main);
    // The second form stays open through the checks, so they show what closing one form does to
    // the model list while another is still in use.
    TFDocumenti *second = Open(m_main);
    first->close();
    QApplication::processEvents();
    EXPECT_TRUE(m_dati->Modelli->Filtered());
    // A filtered dataset doesn't find rows outside its filter. Finding FAT on the next line shows
    // that RIS is missing because of the filter, not because the list is empty or closed.
    EXPECT_FALSE(m_dati->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("RIS")));
    EXPECT_TRUE(m_dati->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("FAT")));
    second->close();
}

// The target is found by climbing the owners: inner leads to cart and cart to the first document.
// A widget with no document above it, or a null one, gets the document opened last.
TEST_F(DocumentiTest, LinesSentByAFormGoToTheDocumentThatOwnsIt)
{
    TFDocumenti *first = Open(m_main);
    TFDocumenti *second = Open(m_main);
    auto *cart = new QWidget(first); // a form the first document opened
    auto *inner = new QWidget(cart);
    QWidget loose;
    EXPECT_EQ(documents::DocumentoDestinatario(inner), first);
    EXPECT_EQ(documents::DocumentoDestinatario(cart), first);
    EXPECT_EQ(documents::DocumentoDestinatario(&loose), second);
    EXPECT_EQ(documents::DocumentoDestinatario(nullptr), second);
}

// Runs on a form whose owner isn't the main window, so the menu is the reverse of the kept-list
// test: Modifica Estremi is offered and Apri Distinte isn't.
TEST_F(DocumentiTest, SmallCommandsOfTheForm)
{
    test::TFAltro other;
    TFDocumenti *form = Open(&other);
    form->AggiornaMenu();
    EXPECT_FALSE(form->Azione(QStringLiteral("Apri Distinte"))->isVisible());
    EXPECT_TRUE(form->Azione(QStringLiteral("Modifica Estremi"))->isVisible());
    // Disabled by hand so that the command has something to undo.
    form->ComboModello->setEnabled(false);
    form->ModificaEstremi1Click();
    EXPECT_TRUE(form->ComboModello->isEnabled());

    // Compared with the state before the click, so the check holds whichever way the panel starts.
    const bool shown = form->PanelInferiore->isVisible();
    form->MostraPannelloInferiore1Click();
    EXPECT_NE(form->PanelInferiore->isVisible(), shown);

    form->PageControl1->setCurrentWidget(form->TabIntestazione);
    form->Button6Click();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabDistinta);
    // From Distinta the first click goes back to Intestazione, and the second wraps round to
    // Trasporto.
    form->Button7Click();
    form->Button7Click(); // back past the first page to the last one shown
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabTrasporto);

    Line(*form, QStringLiteral("Uno"));
    Line(*form, QStringLiteral("Due"));
    db::Table *mov = form->Righe();
    // Only the current row gets warehouse 2. After the Yes, the command must have given it to the
    // other row as well, hence the count of 2 in the local table.
    mov->Edit();
    mov->FieldByName(QStringLiteral("Magazzino")).SetAsInteger(2);
    mov->Post();
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        form->ImpostaMagazzinoRiferimento1Click();
    }
    EXPECT_EQ(Local(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE Magazzino = 2")
                        .arg(form->Tabelle()->NomeCopia(Copia::Mov)))
                  .toInt(),
              2);
    // "Annulla" starts again on the workstation's model, with no lines.
    form->Button2Click();
    // The pointer was taken before the restart, so Righe must keep the same dataset object through
    // it.
    EXPECT_EQ(mov->RecordCount(), 0);
    EXPECT_EQ(Header(*form, "Documento").toString(), QStringLiteral("FAT"));

    // The day's movements of the model.
    ui::ModalDriver driver;
    // The title is checked at both ends only, with the part between left open. An active query
    // shows that the movements were really opened.
    driver.Expect<TFMovGio>([](TFMovGio &movements) {
        EXPECT_TRUE(movements.windowTitle().startsWith(QStringLiteral("Movimenti del Giorno ")));
        EXPECT_TRUE(movements.windowTitle().endsWith(QStringLiteral(" (FAT)")));
        EXPECT_TRUE(movements.Query1->Active());
    });
    form->MovimentiDelGiorno1Click();
}

// An article handed over by the explorer becomes row 1 of the new document, with one package of
// one piece, and the title shows the model's name without the usual prefix.
TEST_F(DocumentiTest, AFormOfTheCatalogueExplorerStartsWithItsArticle)
{
    test::TFEsplora explorer;
    auto *form = new TFDocumenti(&explorer);
    // The form owns the article. It has to be filled in before show, because the line is made from
    // it as the form opens.
    form->articoloIniziale = std::make_unique<TFDocumenti::ArticoloIniziale>();
    form->articoloIniziale->codArt = 31;
    form->articoloIniziale->idArt = QStringLiteral("VT430");
    form->articoloIniziale->descrizione = QStringLiteral("Viti a legno 4x30");
    form->articoloIniziale->prezzo = 1.22;
    form->articoloIniziale->prezzo2 = 1;
    form->articoloIniziale->codIva = 1; // 22%: the saved line derives its VAT-included price from it
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Fattura"));
    db::Table *mov = form->Righe();
    ASSERT_EQ(mov->RecordCount(), 1);
    EXPECT_EQ(mov->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger(), 31);
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Interno")).AsString(), QStringLiteral("VT430"));
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Colli")).AsInteger(), 1);
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Confezione")).AsFloat(), 1.0);
    // A price of 1 plus 22% VAT gives 1.22.
    EXPECT_EQ(mov->FieldByName(QStringLiteral("UnitarioIC")).AsFloat(), 1.22);
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Rigo")).AsInteger(), 1);
    form->close();
    // On closing, the form hands the article's code back to the explorer that opened it.
    EXPECT_EQ(explorer.chiusoSu, 31);
}

// Opened from the catalogue explorer on a workstation without a preferred model, the line has no
// causale; the model chosen afterwards gives it the model's own even when the user keeps the
// lines' causale ("No"), or the registered line would move no stock.
TEST_F(DocumentiTest, AnExplorerLineWithoutCausaleTakesTheModelsWhateverTheAnswer)
{
    // A null preference opens the form without a model, so the line made from the article has no
    // causale to take.
    Profile(QStringLiteral("Mod_Pref"), QVariant());
    test::TFEsplora explorer;
    auto *form = new TFDocumenti(&explorer);
    form->articoloIniziale = std::make_unique<TFDocumenti::ArticoloIniziale>();
    form->articoloIniziale->codArt = 31;
    form->articoloIniziale->idArt = QStringLiteral("VT430");
    form->articoloIniziale->descrizione = QStringLiteral("Viti a legno 4x30");
    form->articoloIniziale->prezzo = 1.22;
    form->articoloIniziale->prezzo2 = 1;
    form->articoloIniziale->codIva = 1;
    form->show();
    QApplication::processEvents();
    db::Table *mov = form->Righe();
    ASSERT_EQ(mov->RecordCount(), 1);
    // The starting condition of the test. It is trimmed so that a value of blanks counts as empty.
    ASSERT_EQ(mov->FieldByName(QStringLiteral("Id_Mag")).AsString().trimmed(), QString());
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        ChooseModel(*form, QStringLiteral("ORD"));
        // The question still appears, once, though the line has no causale to keep. The No
        // protects only a causale that is there, as VEN was in the earlier test; an empty one is
        // filled with ACQ.
        EXPECT_EQ(script.Texts().size(), 1);
    }
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Id_Mag")).AsString(), QStringLiteral("ACQ"));
    form->close();
}

// The labels' shortcuts: each focuses its field, from wherever the cursor stands on the page.
TEST_F(DocumentiTest, EachLabelledShortcutFocusesItsField)
{
    TFDocumenti *form = Open(m_main);
    // Qt gives keyboard focus only within an active window, so showing the form wouldn't be
    // enough.
    ShowActive(form);
    form->PageControl1->setCurrentWidget(form->TabIntestazione);
    QApplication::processEvents();
    // For the two lookup fields the focus must land on the inner code edit, not on the composite
    // control around it.
    const std::pair<Qt::Key, QWidget *> shortcuts[] = {
        {Qt::Key_N, form->ComboSoggetto->CodeEdit()},
        {Qt::Key_G, form->ComboAgente->CodeEdit()},
        {Qt::Key_D, form->ComboModello},
    };
    for (const auto &[key, field] : shortcuts) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Each round starts from the number field, and the assert confirms it. Otherwise a key
        // that did nothing could pass on the focus left by the round before.
        form->EditNumero->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), form->EditNumero);
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
    form->close();
}

} // namespace
