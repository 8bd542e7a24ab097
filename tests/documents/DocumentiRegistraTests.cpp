// The document form's footer and "&Registra" as the user reaches them: the automatic totals
// switch and a registration through the button, with its dialogs.

#include "DocumentFixture.h"

#include "documents/Documenti.h"
#include "documents/Tabelle.h"
#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Fixture that opens the real document form on a seeded database. SetUp writes the lookup rows and
// the "FAT" model, Open shows a form under m_main, and the helpers fill its header and line
// through the form's own datasets. The tests then use the widgets and check header fields, dialog
// texts and stored rows. Rows and model changes made with SQL go in before the form opens, except
// the document lines, whose table belongs to the form.
class DocumentiRegistraTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // SERIEA 7 fixes the numbers the tests expect: the first registered invoice is 8 and the
        // next document 9. Accounts 100 and 101 are the ones the model names below under
        // IMPONIBILE and IMPOSTA, so the codes must change together.
        for (const char *sql : {
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Fattura', 7)",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (10, 'Clienti', 'Clienti')",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (30, 'Conti', 'Sottoconti')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (100, 30, 'Ricavi')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (101, 30, 'Iva')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (1, 'Rossi', 'EUR')",
                 "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato, Scad1) VALUES (1, '30 gg', 'N', 30)",
             })
            Exec(QLatin1String(sql));
        // PUNTATORE matches the TIPO of the row in PROGRESSIVI, and "FAT" is the code that Profile
        // stores under Mod_Pref and that one test uses in its WHERE clause.
        Model(QStringLiteral("FAT"), QStringLiteral("Fattura"),
              {{"TIPO", "Fattura"},
               {"CAUSALE", "VEN"},
               {"PUNTATORE", "Fattura"},
               {"NUMERAZIONE", {}},
               {"INTESTAZIONE", {}},
               {"TOTALI", {}},
               {"SCADENZE", {}},
               {"REGISTRACONTABILI", {}},
               {"IMPONIBILE", 100},
               {"IMPOSTA", 101},
               {"STOPCONFERMA", {}},
               {"AVVIANUOVO", {}}});
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAT"));
        // The rows were inserted by SQL, behind these datasets, so they are read again before a
        // form uses them.
        TDati::RefreshQuery(m_dati->Clienti);
        TDati::RefreshQuery(m_dati->Pagamenti);
        m_main = new test::TMain;
    }
    void TearDown() override
    {
        // The main window goes before the base fixture is torn down, since the forms opened on it
        // work with the data that m_dati provides.
        delete m_main.data();
        DocumentTest::TearDown();
    }
    // Runs the pending events after show(), so that a test starts from a form that has finished
    // its queued opening work.
    TFDocumenti *Open()
    {
        auto *form = new TFDocumenti(m_main);
        form->show();
        QApplication::processEvents();
        return form;
    }
    // Writes one header field through the dataset, not through its widget, and posts it at once.
    // The form therefore reacts field by field, and the header is back in Browse when the next
    // step starts.
    static void Set(TFDocumenti &form, const char *campo, const QVariant &valore)
    {
        db::Table *t = form.Intestazione();
        // The header may already be in an editing state, for instance on a new document, so Edit
        // is called from Browse alone.
        if (t->State() == db::DataSetState::Browse) t->Edit();
        t->FieldByName(QLatin1String(campo)).SetValue(valore);
        t->Post();
    }
    // Adds one line straight into this form's own copy table. importo serves as unit price and as
    // all four totals, with VAT at 22, so 100 gives a document total of 122. Rigo is fixed at 1,
    // so a document with more lines needs its own INSERT.
    void Line(TFDocumenti &form, double importo)
    {
        m_dati->Database3->ExecSQL(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, Colli, Confezione, UnitarioIE, Cod_Iva, Aliquota, "
                "Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo, Id_Mag) "
                "VALUES (1, 1, 1, ?, 1, 22, 1, ?, ?, ?, ?, 1, 'VEN')")
                .arg(form.Tabelle()->NomeCopia(documents::Copia::Mov)),
            {importo, importo, importo, importo, importo});
        // The row went in by SQL, so the lines dataset must read it again to see it.
        form.Righe()->Refresh();
    }
    // An invoice to Rossi, with its terms and one line of 100, ready to register.
    void Pronta(TFDocumenti &form)
    {
        Set(form, "Codice", 1);
        Set(form, "Pagamento", 1);
        Set(form, "DataRiferimento", QDate(2024, 1, 15));
        Line(form, 100);
    }
    static double Header(TFDocumenti &form, const char *campo)
    {
        return form.Intestazione()->FieldByName(QLatin1String(campo)).AsFloat();
    }

    // QPointer turns null if the window is destroyed earlier, and deleting null does nothing, so
    // TearDown can delete it unconditionally.
    QPointer<QWidget> m_main;
};

// Follows the total through the switch: on computes it, a header change recomputes it, off sets it
// to zero and keeps it there.
TEST_F(DocumentiRegistraTest, AutomaticTotalsFollowTheSwitchAndTheHeader)
{
    TFDocumenti *form = Open();
    Line(*form, 100);
    // setChecked signals only a change of state. Going off and then on guarantees a real
    // switch-on, whatever state the form opened in, and with it a count that includes the new
    // line.
    form->CheckCalcolo->setChecked(false);
    form->CheckCalcolo->setChecked(true);
    EXPECT_DOUBLE_EQ(Header(*form, "Totale"), 122.00);
    QStringList counters;
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->text().startsWith(QLatin1String("Confezioni:"))) counters << label->text();
    // Comparing the whole list also checks that exactly one label carries the counter.
    EXPECT_EQ(counters, QStringList{QStringLiteral("Confezioni: 1,00")}) << "Italian decimals";
    Set(*form, "Sc1", 10); // a trigger field recomputes
    // The 10% discount takes 100 to 90; VAT at 22% adds 19.80, which makes 109.80.
    EXPECT_DOUBLE_EQ(Header(*form, "Totale"), 109.80);
    form->CheckCalcolo->setChecked(false);
    EXPECT_DOUBLE_EQ(Header(*form, "Totale"), 0);
    Set(*form, "Sc1", 0); // no recount while it is off
    // A recount here would have brought back 122, since the discount is 0 again.
    EXPECT_DOUBLE_EQ(Header(*form, "Totale"), 0);
}

// "Utilizzo Crediti" shows the credits the document uses, the figure its registration keeps, and
// never its total.
TEST_F(DocumentiRegistraTest, UtilizzoCreditiShowsTheCreditsTheDocumentUses)
{
    TFDocumenti *form = Open();
    QLabel *caption = nullptr;
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->text() == QLatin1String("Utilizzo Crediti")) caption = label;
    ASSERT_NE(caption, nullptr);
    // The figure is found through its caption's buddy link, so the two labels must stay linked in
    // the form.
    auto *cifra = qobject_cast<QLabel *>(caption->buddy());
    ASSERT_NE(cifra, nullptr);
    Line(*form, 100);
    form->CheckCalcolo->setChecked(false);
    form->CheckCalcolo->setChecked(true);
    ASSERT_DOUBLE_EQ(Header(*form, "Totale"), 122.00);
    // The figure as shown, in whatever amount format the workstation has.
    const auto mostrata = [cifra] { return ParseFloat(cifra->text()).value_or(-1); };
    // Text that cannot be parsed yields -1, which matches none of the expected amounts and so
    // cannot pass for a zero.
    EXPECT_DOUBLE_EQ(mostrata(), 0);
    Set(*form, "Crediti", 20);
    // 122 less 20 of credit leaves 102 to pay.
    EXPECT_DOUBLE_EQ(Header(*form, "DaPagare"), 102.00);
    EXPECT_DOUBLE_EQ(mostrata(), 20);
    // More credit than the total: the document uses its total, and nothing is left to pay.
    Set(*form, "Crediti", 150);
    EXPECT_DOUBLE_EQ(Header(*form, "DaPagare"), 0);
    EXPECT_DOUBLE_EQ(Header(*form, "SommaCrediti"), 122.00);
    EXPECT_DOUBLE_EQ(Header(*form, "UtilizzoCrediti"), 0);
    // A down payment typed with that credit: the credits count up to what it leaves of the total,
    // and nothing is left to pay below zero.
    Setting(QStringLiteral("SOTTO_DISP"), 102);
    // The same terms are posted again once the setting is stored, so that the form reacts with the
    // setting in place; Acconto must then be enabled for the typing below.
    Set(*form, "Pagamento", 1);
    QLineEdit *acconto = nullptr;
    // The edit has no public name here, so it is reached as the line edit that shares a parent
    // with the "Acconto" caption.
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->text() == QLatin1String("Acconto"))
            acconto = label->parentWidget()->findChild<QLineEdit *>();
    ASSERT_NE(acconto, nullptr);
    ASSERT_TRUE(acconto->isEnabled());
    ui::DialogScript script;
    // Typed as a user would: Ctrl+A makes 30 replace the old content, and Tab leaves the field so
    // that the value reaches the header. The script was created first, so a dialog raised on the
    // way would show up in Texts.
    acconto->setFocus();
    QTest::keyClick(acconto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(acconto, QStringLiteral("30"));
    QTest::keyClick(acconto, Qt::Key_Tab);
    EXPECT_EQ(script.Texts(), QStringList());
    ASSERT_DOUBLE_EQ(Header(*form, "Acconto"), 30);
    EXPECT_DOUBLE_EQ(Header(*form, "DaPagare"), 0);
    // Still 122: the down payment of 30 plus 92 of the 150 credit. Without the limit, 122 - 30 -
    // 150 would leave -58 to pay.
    EXPECT_DOUBLE_EQ(Header(*form, "SommaCrediti"), 122.00);
}

// Covers the whole registration: the question, the stored invoice, the closing message, and the
// form ready for the next document.
TEST_F(DocumentiRegistraTest, RegistraWritesTheDocumentConfirmsAndStartsANewOne)
{
    TFDocumenti *form = Open();
    ASSERT_TRUE(form->Button1->isEnabled());
    Pronta(*form);
    ui::DialogScript script;
    // The answer is queued before the click, because click() returns only after the handler and
    // its dialogs have finished.
    script.Answer(ui::mrYes);
    form->Button1->click();
    EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(script.Texts(),
              (QStringList{QStringLiteral("Confermi la registrazione del documento?"),
                           QStringLiteral("Registrazione completata con successo (Protocollo 1).")}));
    // The counter started at 7, so this invoice takes 8 and the new document below shows 9.
    EXPECT_EQ(Value(QStringLiteral("SELECT NumDoc FROM FATTURE")).toInt(), 8);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Totale FROM FATTURE")).toDouble(), 122.00);
    // A new document of the same model, numbered after the registered one.
    EXPECT_EQ(form->SerieprimaDocumento, 0);
    EXPECT_EQ(form->Intestazione()->FieldByName(QStringLiteral("Numero")).AsInteger(), 9);
    EXPECT_TRUE(form->Button1->isEnabled());
}

// A registered document opened again comes back with its totals computed, whatever the
// workstation chose for the documents it types; a new document follows that choice.
TEST_F(DocumentiRegistraTest, AReloadedDocumentIsComputedWhateverTheWorkstationChose)
{
    TFDocumenti *form = Open();
    Pronta(*form);
    {
        // The block ends this script before the reload, so the script declared later collects the
        // texts of its own steps alone.
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        ASSERT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
    }
    form->close();
    const int serieprima = Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE")).toInt();
    // Zero is the value a new document has in SerieprimaDocumento, so a reload needs a positive
    // key.
    ASSERT_GT(serieprima, 0);
    // Stored after the registration and before both forms below open, so the reloaded document and
    // the new one meet the same choice.
    Profile(QStringLiteral("CalcoloAutomatico"), false);

    test::TFAltro ricerca;
    auto *ripreso = new TFDocumenti(&ricerca);
    // The keys are set between construction and showing; a form shown with key 0 starts a new
    // document instead of loading this one.
    ripreso->SerieprimaDocumento = serieprima;
    ripreso->ProtocolloDocumento = Value(QStringLiteral("SELECT PROTOCOLLO FROM FATTURE")).toInt();
    ui::DialogScript script;
    ShowActive(ripreso);
    EXPECT_TRUE(ripreso->CheckCalcolo->isChecked());
    EXPECT_DOUBLE_EQ(Header(*ripreso, "Totale"), 122.00);
    ripreso->close();

    TFDocumenti *nuovo = Open();
    EXPECT_FALSE(nuovo->CheckCalcolo->isChecked());
    // Covers the reload, its closing and the opening of the new form: none of them may raise a
    // dialog.
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    nuovo->close();
}

// The agent is typed by code or name (an unknown one refused), cleared with Delete, picked from
// the list, and registered with the document and its commission.
TEST_F(DocumentiRegistraTest, TheAgentIsTypedOrPickedAndRegisteredWithItsCommission)
{
    // Changed before the form opens, so that the agent panel, checked below, is shown.
    Exec(QStringLiteral("UPDATE MODELLI SET CALCOLAPROVVIGIONI = 'S'"));
    Exec(QStringLiteral(
        "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO, PROV1) VALUES (7, 'A7', 'Bianchi Carlo', 5)"));
    Exec(QStringLiteral(
        "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO, PROV1) VALUES (8, 'A8', 'Verdi Elena', 3)"));
    TDati::RefreshQuery(m_dati->Agenti);
    TFDocumenti *form = Open();
    // Open has already shown the form; it must also be the active window for setFocus and the key
    // events to reach its fields.
    ShowActive(form);
    form->PageControl1->setCurrentWidget(form->TabIntestazione);
    ASSERT_TRUE(form->PanelAgente->isVisible());
    Set(*form, "Codice", 1);
    Set(*form, "Pagamento", 1);
    Set(*form, "DataRiferimento", QDate(2024, 1, 15));
    Line(*form, 100);
    // Returns the raw value, so that no agent (null) can be told from a code of 0.
    const auto agente = [form] {
        return form->Intestazione()->FieldByName(QStringLiteral("Agente")).Value();
    };
    QLineEdit *edit = form->ComboAgente->CodeEdit();
    // Selecting everything makes the text replace the previous entry, and Return commits it. The
    // events are run so that deferred reactions are over before the checks.
    const auto type = [edit](const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    };

    {
        ui::DialogScript script;
        // No agent matches, so one message appears and the header keeps its null.
        type(QStringLiteral("Zorro"));
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: Zorro")});
        EXPECT_TRUE(agente().isNull());
        // The start of a name is enough: "Bian" finds agent 7, and that agent's PROV1 of 5 is
        // copied to the header.
        type(QStringLiteral("Bian"));
        EXPECT_EQ(agente().toInt(), 7);
        EXPECT_DOUBLE_EQ(Header(*form, "Prov1"), 5);
        EXPECT_EQ(form->ComboAgente->currentText(), QStringLiteral("Bianchi Carlo"));
        // Delete gives the agent up, and its commission with it.
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_TRUE(agente().isNull());
        EXPECT_DOUBLE_EQ(Header(*form, "Prov1"), 0);
        EXPECT_TRUE(form->ComboAgente->currentText().isEmpty());
        // Alt+Down lists the agents by name (F4 is a command of the window); Down and Enter take
        // the second.
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        QListWidget *list = form->ComboAgente->List();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        // The list opens on the first name, agent 7, so one Down reaches agent 8.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(agente().toInt(), 8);
        EXPECT_DOUBLE_EQ(Header(*form, "Prov1"), 3);
        // Still the one message about the unknown name; the later steps raised none.
        EXPECT_EQ(script.Texts().size(), 1);
    }

    ui::DialogScript script;
    script.Answer(ui::mrYes);
    QTest::mouseClick(form->Button1, Qt::LeftButton); // "&Registra"
    EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT Agente FROM FATTURE")).toInt(), 8);
    // The commission row is found by the agent's code, 8, and holds the percent the header took
    // from that agent.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Perc_Provv FROM PROVVIGIONI WHERE Cod_Sub = 8")).toDouble(),
                     3);
}

// "Provv. 1 %" shows two decimals whether the header is being typed or not, and takes what the
// user types into the registered document.
TEST_F(DocumentiRegistraTest, TheCommissionPercentKeepsItsDecimalsWhileTyped)
{
    Exec(QStringLiteral("UPDATE MODELLI SET CALCOLAPROVVIGIONI = 'S'"));
    TFDocumenti *form = Open();
    ShowActive(form);
    form->PageControl1->setCurrentWidget(form->TabIntestazione);
    ui::DBEdit *prov1 = nullptr;
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->text() == QLatin1String("Provv. 1 %")) prov1 = qobject_cast<ui::DBEdit *>(label->buddy());
    ASSERT_NE(prov1, nullptr);
    ASSERT_TRUE(prov1->isVisible());
    Pronta(*form);
    // Pronta posts every field it sets, so the text is first checked in Browse. The click on the
    // edit then moves the header out of Browse, and the text must stay the same in both states.
    ASSERT_EQ(form->Intestazione()->State(), db::DataSetState::Browse);
    EXPECT_EQ(prov1->text(), QStringLiteral("0,00"));
    QTest::mouseClick(prov1, Qt::LeftButton);
    ASSERT_NE(form->Intestazione()->State(), db::DataSetState::Browse);
    EXPECT_EQ(prov1->text(), QStringLiteral("0,00"));
    prov1->selectAll();
    QTest::keyClicks(prov1, QStringLiteral("2,5"));
    // Leaving the field formats what was typed: "2,5" becomes "2,50".
    QTest::keyClick(prov1, Qt::Key_Tab);
    EXPECT_EQ(prov1->text(), QStringLiteral("2,50"));

    ui::DialogScript script;
    script.Answer(ui::mrYes);
    // The test posts nothing after typing, so the registration itself has to take the typed
    // percent into the stored invoice.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PROV1 FROM FATTURE")).toDouble(), 2.5);
}

TEST_F(DocumentiRegistraTest, DocumentoEsenteGivesEveryLineTheExemptCodeAndRecomputes)
{
    Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (4, 'E', 'Esente', 0)"));
    // The setting names the VAT code inserted just above; the command gives that code to the
    // lines.
    Setting(QStringLiteral("COD_AGE"), 4);
    TFDocumenti *form = Open();
    form->CheckCalcolo->setChecked(true);
    Line(*form, 100);
    {
        ui::DialogScript script;
        // Calls the command's handler directly. It must work without asking anything and leave the
        // automatic switch on.
        form->DocumentoEsente1Click();
        EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(form->CheckCalcolo->isChecked());
    form->Righe()->First();
    EXPECT_EQ(form->Righe()->FieldByName(QStringLiteral("Cod_Iva")).AsInteger(), 4);
    // At rate 0 the line of 100 stays 100, where 22% would have given 122.
    EXPECT_DOUBLE_EQ(Header(*form, "Totale"), 100.00);
    // Listens while the form is destroyed with its document unregistered: that must not raise a
    // dialog.
    ui::DialogScript chiusura;
    delete form;
    EXPECT_TRUE(chiusura.Texts().isEmpty()) << chiusura.Texts().join(QLatin1Char('|')).toStdString();
}

// Parcels that add up past what the header's "Colli" holds: "&Registra" refuses with a message,
// writes nothing, and the user keeps the document in the form to correct it.
TEST_F(DocumentiRegistraTest, PackagesBeyondTheHeadersRangeAreRefusedAndTheDocumentStays)
{
    TFDocumenti *form = Open();
    Set(*form, "Codice", 1);
    Set(*form, "Pagamento", 1);
    Set(*form, "DataRiferimento", QDate(2024, 1, 15));
    // With the switch off the form does no automatic count, so the sum of the parcels is left to
    // the registration.
    form->CheckCalcolo->setChecked(false);
    // Two lines of 21491 parcels make 42982. Line cannot be used here, since it fixes both Colli
    // and Rigo at 1.
    for (int rigo = 1; rigo <= 2; ++rigo)
        m_dati->Database3->ExecSQL(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, Colli, Confezione, UnitarioIE, Cod_Iva, Aliquota, "
                "Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo, Id_Mag) "
                "VALUES (1, 21491, 1, 1, 1, 22, 1, 21491, 21491, 21491, 21491, ?, 'VEN')")
                .arg(form->Tabelle()->NomeCopia(documents::Copia::Mov)),
            {rigo});
    form->Righe()->Refresh();
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    script.Answer(ui::mrOk);
    form->Button1->click();
    // Two answers are queued but one dialog is expected, and its text names Colli, so the refusal
    // comes in place of the confirmation question. ASSERT stops the test here if the list is
    // empty, before the next line reads its first element.
    ASSERT_EQ(script.Texts().size(), 1) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(script.Texts()[0].contains(QLatin1String("Colli"))) << script.Texts()[0].toStdString();
    // The refusal must leave neither an invoice nor a register entry behind.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")).toInt(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(form->Righe()->RecordCount(), 2);
}

} // namespace

// The header shows the customer's VAT number, or its tax code when it has none; a model that
// requires either registers a customer who has one of them and refuses one who has neither.
TEST_F(DocumentiRegistraTest, AModelThatWantsAVatNumberAcceptsTheTaxCodeOfACustomerWithout)
{
    Exec(QStringLiteral("UPDATE MODELLI SET CONTROLLOIVA = 'S' WHERE CODICE = 'FAT'"));
    // One customer per case: what is stored, which caption and value the header must show, and
    // whether registration is refused. Codes start at 2 because SetUp already uses 1. A null
    // pointer stands for a missing number and is stored as NULL.
    struct Caso {
        int codice;
        const char *partitaIva, *codiceFiscale, *etichetta, *mostrato;
        bool rifiutato;
    } casi[] = {
        {2, "01234567890", "01234567890", "Partita Iva", "01234567890", false},
        {3, nullptr, "VRDMRA70A01L219X", "Codice Fiscale", "VRDMRA70A01L219X", false},
        {4, nullptr, nullptr, "Codice Fiscale", "", true},
    };
    // Compared below as a whole dialog text, so it must match the program's message to the letter,
    // accents included.
    const QString rifiuto = QStringLiteral("Non è stata rilevata la Partita Iva nè il Codice Fiscale!");
    for (const Caso &caso : casi) {
        Exec(QStringLiteral("INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa, Part_Iva, Cod_Fisc) "
                            "VALUES (?, 'Cliente', 'EUR', ?, ?)"),
             {caso.codice, caso.partitaIva ? QVariant(QLatin1String(caso.partitaIva)) : QVariant(),
              caso.codiceFiscale ? QVariant(QLatin1String(caso.codiceFiscale)) : QVariant()});
        TDati::RefreshQuery(m_dati->Clienti);
        TFDocumenti *form = Open();
        ShowActive(form);
        form->PageControl1->setCurrentWidget(form->TabIntestazione);
        Pronta(*form);
        // Comes after Pronta, which sets customer 1, and replaces it with the customer of this
        // case.
        Set(*form, "Codice", caso.codice);
        QLabel *etichetta = nullptr;
        // The caption itself changes with the customer, so finding it by text already checks which
        // number the header chose. With neither number it reads "Codice Fiscale" beside an empty
        // field.
        for (QLabel *label : form->TabIntestazione->findChildren<QLabel *>())
            if (label->text() == QLatin1String(caso.etichetta)) etichetta = label;
        ASSERT_NE(etichetta, nullptr) << caso.codice;
        auto *mostrato = qobject_cast<QLineEdit *>(etichetta->buddy());
        ASSERT_NE(mostrato, nullptr) << caso.codice;
        EXPECT_TRUE(mostrato->isVisible()) << caso.codice;
        EXPECT_EQ(mostrato->text(), QLatin1String(caso.mostrato)) << caso.codice;

        // Invoices of earlier cases stay in the table, so the count is compared with its value
        // before the click: 0 to 1, 1 to 2, then 2 unchanged for the refused customer.
        const int prima = Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt();
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(script.Texts().contains(rifiuto), caso.rifiutato)
            << caso.codice << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(),
                  prima + (caso.rifiutato ? 0 : 1))
            << caso.codice;
        // Created before the form is deleted, so that a question raised on closing, as may happen
        // after a refusal, finds its answer. Deleting the form here gives the next customer a
        // fresh one.
        ui::DialogScript chiusura;
        chiusura.Answer(ui::mrYes);
        delete form;
    }
}
