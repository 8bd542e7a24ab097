// The document form's transport page, registration date, payment terms and price-list choice as
// the user reaches them: "Rubrica", the destination search, the payment's effects on the due
// dates and on the controls, "Listino Vendita" and the price lock of restricted profiles.

#include "DocumentFixture.h"

#include "app/Session.h"
#include "documents/Documenti.h"
#include "documents/Listino.h"
#include "documents/Tabelle.h"
#include "masterdata/Aggiorna.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// Gives the tests a database with two customers, their destinations, payment terms and three price
// rows for one article, and opens real document forms over it. The helpers write header fields and
// lines straight into the form's tables, so a test that needs what a control does on a user's
// choice calls that handler itself afterwards.
class DocumentiTrasportoTest : public test::DocumentTest {
protected:
    // The rows go in by SQL before the shared queries are refreshed further down; in the other
    // order the form's lookups would not see them. Customer 1 has payment 1 and two destinations,
    // while customer 2 has one destination and no payment. The tests count on these numbers: 2
    // destinations for customer 1, 3 over both customers.
    void SetUp() override
    {
        DocumentTest::SetUp();
        for (const char *sql : {
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '10', 'Iva 10%', 10)",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('USD', 'Dollaro', 2, 0.5)",
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Cartoleria', 1, 'N')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, BLINDATO) VALUES "
                 "(1, 'PEN', 'Penna', 1, 1, 'S')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa, Cod_Pag) VALUES (1, 'Rossi', 'EUR', 1)",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (2, 'Verdi', 'EUR')",
                 "INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV, "
                 "COD_AGE) "
                 "VALUES (1, 'D1', 'Negozio centro', 'Via Po 2', '14100', 'Asti', 'AT', 0)",
                 "INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV, "
                 "COD_AGE) "
                 "VALUES (1, 'D2', 'Magazzino', 'Via Roma 9', '10100', 'Torino', 'TO', 0)",
                 "INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV, "
                 "COD_AGE) "
                 "VALUES (2, 'V1', 'Deposito Verdi', 'Via Dora 1', '10100', 'Torino', 'TO', 0)",
                 "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato, Scad1, Scad2, Perc1, Perc2) VALUES "
                 "(1, '30/60', 'N', 30, 60, 50, 50)",
                 "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato) VALUES (2, 'Contanti', 'S')",
                 "INSERT INTO CALENDARI (COD_PER, INIZIO, FINE) VALUES (5, '2024-03-01', '2024-03-31')",
                 // List 1 in dollars, list 2 a promotion in euro, list 3 on a linked code (hidden:
                 // the article is "Blindato").
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, SCONTO1, "
                 "SCONTO2, "
                 "DIVISA) VALUES (1, 1, '', 0, 20.00, 24.40, 5, 0, 'USD')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, SCONTO1, "
                 "SCONTO2, "
                 "DIVISA) VALUES (1, 2, '', 5, 8.00, 9.76, 10, 2, 'EUR')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) VALUES "
                 "(1, 3, 'X1', 0, 1.00, 1.22, 'EUR')",
             })
            Exec(QLatin1String(sql));
        // The model code "FAT" is the same one the profile's Mod_Pref gets below, so the two must
        // be changed together.
        Model(QStringLiteral("FAT"), QStringLiteral("Fattura"),
              {{"TIPO", "Fattura"},
               {"CAUSALE", "VEN"},
               {"INTESTAZIONE", {}},
               {"TOTALI", {}},
               {"SCADENZE", {}},
               {"CODA", {}}});
        Setting(QStringLiteral("DECIMALIPREZZO"), 2);
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAT"));
        Profile(QStringLiteral("CalcoloAutomatico"), true);
        Profile(QStringLiteral("AliquotaIvaStandard"), 1);
        // These datasets belong to the shared data module, and SQL run beside them does not change
        // what they have already read. Each one must be read again after the inserts and before a
        // form is opened.
        TDati::RefreshQuery(m_dati->Clienti);
        TDati::RefreshQuery(m_dati->Pagamenti);
        m_dati->Divise->Refresh();
        m_main = new test::TFAltro;
    }
    // The session is reset first because some tests set flags.bloccaDistinta, and a flag left on
    // would carry the restriction into the next test. Deleting the main widget is harmless if it
    // has already gone, since the guarded pointer is then null.
    void TearDown() override
    {
        app::CurrentSession().Reset();
        delete m_main.data();
        DocumentTest::TearDown();
    }
    // Events are processed once after show(), so that work queued by showing the form is done
    // before the test touches its controls.
    TFDocumenti *Open()
    {
        auto *form = new TFDocumenti(m_main);
        form->show();
        QApplication::processEvents();
        return form;
    }
    // Writes one header field and posts it at once. Edit() is called only from Browse, so a header
    // already being inserted or edited stays in that state until Post(). Call it once per field:
    // each call is a separate post.
    static void Set(TFDocumenti &form, const char *campo, const QVariant &valore)
    {
        db::Table *t = form.Intestazione();
        if (t->State() == db::DataSetState::Browse) t->Edit();
        t->FieldByName(QLatin1String(campo)).SetValue(valore);
        t->Post();
    }
    static QVariant Header(TFDocumenti &form, const char *campo)
    {
        return form.Intestazione()->FieldByName(QLatin1String(campo)).Value();
    }
    // A line of article 1 at 10.00, posted.
    static void LineaPenna(TFDocumenti &form)
    {
        // One package of one piece at 10.00 gives 10.00 before tax; with VAT code 1 the tests
        // expect 12.20 to pay, that is 10.00 x 1.22. Changing a quantity, the price or the VAT
        // code here breaks those totals.
        db::Table *mov = form.Righe();
        mov->Append();
        mov->FieldByName(QStringLiteral("CodiceArticolo")).SetAsInteger(1);
        mov->FieldByName(QStringLiteral("Interno")).SetAsString(QStringLiteral("PEN"));
        mov->FieldByName(QStringLiteral("Descrizione")).SetAsString(QStringLiteral("Penna"));
        mov->FieldByName(QStringLiteral("Colli")).SetAsInteger(1);
        mov->FieldByName(QStringLiteral("Confezione")).SetAsFloat(1);
        mov->FieldByName(QStringLiteral("UnitarioIE")).SetAsFloat(10);
        mov->FieldByName(QStringLiteral("Cod_Iva")).SetAsInteger(1);
        mov->Post();
    }

    // A guarded pointer turns null when the widget is destroyed elsewhere, which is what lets
    // TearDown delete it without asking.
    QPointer<QWidget> m_main;
};

TEST_F(DocumentiTrasportoTest, RubricaOffersTheSubjectsDestinationsAndGivesTheChosenOne)
{
    TFDocumenti *form = Open();
    form->PageControl1->setCurrentWidget(form->TabTrasporto);
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents;
    // isVisible() would also be false on a page that is not showing.
    EXPECT_TRUE(form->ButtonRubrica->isHidden()) << "no subject, no destinations";

    Set(*form, "Codice", 1);
    // The transport page is already current, and selecting the current page again signals no
    // change. Going to another page and back makes it a real page entry, after which the button
    // must reflect the new subject.
    form->PageControl1->setCurrentWidget(form->TabIntestazione);
    form->PageControl1->setCurrentWidget(form->TabTrasporto);
    ASSERT_FALSE(form->ButtonRubrica->isHidden());
    EXPECT_EQ(form->ListaDestinazioni->rowCount(), 2);
    form->ButtonRubrica->click();
    ASSERT_TRUE(form->ListaDestinazioni->isVisible());
    form->resize(form->LarghezzaForm, 640);
    Screenshot(form, QStringLiteral("documenti_trasporto.png"));
    // Row 1 is the second destination, D2 "Magazzino" in Torino. Return on the list takes the row,
    // closes the list and copies name, city and code into the header.
    form->ListaDestinazioni->setCurrentCell(1, 0);
    QTest::keyClick(form->ListaDestinazioni, Qt::Key_Return);
    EXPECT_FALSE(form->ListaDestinazioni->isVisible());
    EXPECT_EQ(Header(*form, "DestinazioneMerce").toString(), QStringLiteral("Magazzino"));
    EXPECT_EQ(Header(*form, "DestinazioneCitta").toString(), QStringLiteral("Torino"));
    EXPECT_EQ(Header(*form, "PuntoVendita").toString(), QStringLiteral("D2"));
    EXPECT_TRUE(Header(*form, "DestinazioneDiversa").toBool());
    EXPECT_EQ(Header(*form, "Codice").toInt(), 1) << "the subject stays";

    // The destination search takes another customer's destination, and the customer with it.
    form->RicercaDestinazioneEntra();
    // The search is not limited to the current subject: two destinations of customer 1 and one of
    // customer 2 make 3.
    EXPECT_EQ(form->ComboRicercaDestinazione->count(), 3);
    // findText() gives -1 when the text is missing, which would leave nothing selected, so the
    // checks on the new subject below would fail.
    form->ComboRicercaDestinazione->setCurrentIndex(
        form->ComboRicercaDestinazione->findText("Deposito Verdi"));
    // Leaving the search is what applies the choice. The header goes from customer 1 to customer
    // 2, the owner of "Deposito Verdi", unlike the choice from the list above, which kept the
    // subject.
    form->RicercaDestinazioneEsce();
    EXPECT_EQ(Header(*form, "Codice").toInt(), 2);
    EXPECT_EQ(Header(*form, "DestinazioneMerce").toString(), QStringLiteral("Deposito Verdi"));
    EXPECT_EQ(form->ComboRicercaDestinazione->currentIndex(), -1) << "the search is emptied";
}

TEST_F(DocumentiTrasportoTest, RegistrationDateIsADateOrBlank)
{
    TFDocumenti *form = Open();
    // Must exist before the first check, as it collects the text of the message boxes the form
    // raises; the list is compared again at the end.
    ui::DialogScript script;
    form->EditRegistrazione->setText(QStringLiteral("31/02/2024"));
    EXPECT_FALSE(form->ControllaDataRegistrazione());
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("La data immessa non è corretta.")});
    // Day comes first: 05/03/2024 is 5 March, not 3 May.
    form->EditRegistrazione->setText(QStringLiteral("05/03/2024"));
    EXPECT_TRUE(form->ControllaDataRegistrazione());
    EXPECT_EQ(form->DataRegistrazione(), QDate(2024, 3, 5));
    // A blank field passes the check yet yields an invalid QDate, so callers must test isValid()
    // before using the date.
    form->EditRegistrazione->clear();
    EXPECT_TRUE(form->ControllaDataRegistrazione());
    EXPECT_FALSE(form->DataRegistrazione().isValid()) << "blank: the value date is used";
    // Still the one message from 31/02/2024: neither the good date nor the blank raised another.
    EXPECT_EQ(script.Texts().size(), 1);
}

// The time of transport a new document proposes is written as its mask writes a typed one
// ("22.17"), so that the carrier's list, which compares them, finds both alike.
TEST_F(DocumentiTrasportoTest, TheProposedTransportTimeIsWrittenAsTheMaskWritesIt)
{
    TFDocumenti *form = Open();
    // Two digits, a dot and two digits are required: "22.17" matches, while "9.05" and "22:17" do
    // not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-2][0-9]\\.[0-5][0-9]$"))
                    .match(form->UltimaOraTrasporto)
                    .hasMatch())
        << form->UltimaOraTrasporto.toStdString();
    // The header field must hold the very same text, because the times are compared as written.
    EXPECT_EQ(Header(*form, "OraTrasporto").toString(), form->UltimaOraTrasporto);
}

TEST_F(DocumentiTrasportoTest, PaymentTermsDecideTheDueDatesAndTheControls)
{
    TFDocumenti *form = Open();
    // The line comes first so that there is an amount to divide when the terms arrive.
    LineaPenna(*form);
    // Choosing the subject brings its deferred terms and their due dates.
    Set(*form, "Codice", 1);
    // Set() writes the field without going through the combo box, so the handler that follows a
    // choice of subject is called by hand. It brings payment 1 from the customer's Cod_Pag.
    form->DBLookupComboBox7Click();
    EXPECT_EQ(Header(*form, "Pagamento").toInt(), 1);
    // Terms "30/60" have two instalments, at 30 and 60 days with 50 per cent each, hence two due
    // dates, and the grid shows the same two rows.
    EXPECT_EQ(form->Tabelle()->Scad->RecordCount(), 2);
    EXPECT_EQ(form->GridScadenze->model()->rowCount(), 2);
    EXPECT_FALSE(form->EditDescrizionePagamento->isEnabled());
    EXPECT_TRUE(form->CampiAcconto->isEnabled());
    EXPECT_TRUE(form->GridScadenze->Options().editing);

    Set(*form, "Pagamento", 2);
    // Again the field was written directly, so the due dates are rebuilt by hand from the terms
    // code and the amount still to pay. Payment 2 is immediate: one due date, the description
    // opened for typing, the deposit fields and the grid's editing closed, the reverse of the
    // deferred case.
    form->AggiornaScadenze(2, Header(*form, "DaPagare").toDouble());
    EXPECT_TRUE(form->EditDescrizionePagamento->isEnabled());
    EXPECT_TRUE(form->LabelDescrizionePagamento->isEnabled());
    EXPECT_FALSE(form->CampiAcconto->isEnabled());
    EXPECT_FALSE(form->GridScadenze->Options().editing);
    EXPECT_EQ(form->Tabelle()->Scad->RecordCount(), 1);

    // Delete in the payment list clears the terms; a new document then owes one due date of the
    // whole amount.
    EXPECT_TRUE(form->TastoPagamento(Qt::Key_Delete));
    QApplication::processEvents();
    EXPECT_EQ(Header(*form, "Pagamento").toInt(), 0);
    db::Table *scad = form->Tabelle()->Scad;
    // An ASSERT, since the amount below is read from the current row and means nothing without
    // one.
    ASSERT_EQ(scad->RecordCount(), 1);
    scad->First();
    EXPECT_DOUBLE_EQ(scad->FieldByName(QStringLiteral("Importo")).AsFloat(), 12.20);
    // With no terms the description is closed again, as it was with the deferred ones; it is the
    // immediate payment that opens it.
    EXPECT_FALSE(form->EditDescrizionePagamento->isEnabled());
}

TEST_F(DocumentiTrasportoTest, CashOnDeliveryAndTheLinePanelAfterF7)
{
    TFDocumenti *form = Open();
    LineaPenna(*form);
    int pannello = 0;
    // The form's callback is replaced by a counter, so the test needs no line panel of its own.
    form->AggiornaPannelloRighe = [&pannello] { ++pannello; };
    // setChecked() signals only a real change, so the box is cleared first to make sure that
    // ticking it does something. The two changes together must call the panel once.
    form->CheckCalcolo->setChecked(false);
    form->CheckCalcolo->setChecked(true);
    EXPECT_EQ(pannello, 1);
    EXPECT_DOUBLE_EQ(Header(*form, "DaPagare").toDouble(), 12.20);
    form->PageControl1->setCurrentWidget(form->TabTrasporto);
    QApplication::processEvents();
    // A real click, with the page shown and its events processed beforehand, so that the box takes
    // it as a user's. The amount to collect then equals the amount to pay, 12.20.
    QTest::mouseClick(form->CheckContrassegno, Qt::LeftButton);
    EXPECT_TRUE(Header(*form, "PagamentoContrassegno").toBool());
    EXPECT_DOUBLE_EQ(Header(*form, "Contrassegno").toDouble(), 12.20);
}

TEST_F(DocumentiTrasportoTest, ListinoVenditaGivesTheLineTheChosenPriceAndDiscounts)
{
    TFDocumenti *form = Open();
    LineaPenna(*form);
    // The price list works for the current line, so the cursor is placed on it first.
    form->Righe()->First();
    ui::ModalDriver driver;
    QStringList titoli;
    int righe = 0;
    QList<double> prezzi;
    // The handler is registered before ApriListino() because the modal call does not return until
    // the window closes. The checks on titles, rows and prices therefore run afterwards, on values
    // the handler collected.
    driver.Expect<TFListino>([&](TFListino &listino) {
        auto *model = listino.DBGrid1->model();
        for (int c = 0; c < model->columnCount(); ++c)
            titoli << model->headerData(c, Qt::Horizontal).toString();
        db::Query *q = listino.Query1;
        for (q->First(); !q->Eof(); q->Next()) {
            ++righe;
            prezzi << q->FieldByName(QStringLiteral("PREZZO")).AsFloat();
        }
        // The loop ended past the last row. First() and one Next() return to the second, list 2,
        // whose dates come from calendar period 5.
        q->First();
        q->Next(); // the promotion of list 2
        EXPECT_EQ(q->FieldByName(QStringLiteral("DAL")).AsDate(), QDate(2024, 3, 1));
        EXPECT_EQ(q->FieldByName(QStringLiteral("AL")).AsDate(), QDate(2024, 3, 31));
        // Accepts the row the query stands on, so the position set above decides which price
        // reaches the line.
        listino.Button1->click();
    });
    form->ApriListino();
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(righe, 2) << "the linked code's row is hidden for a \"Blindato\" article";
    // List 1 holds 20.00 dollars; at the rate 0.5 that is 20.00 x 0.5 = 10.00 euro. List 2 is
    // already in euro and stays 8.00.
    EXPECT_EQ(prezzi, (QList<double>{10.00, 8.00})) << "list prices in the document currency";
    EXPECT_TRUE(titoli.contains(QStringLiteral("Prezzo Iva E.")));
    EXPECT_TRUE(titoli.contains(QStringLiteral("Dal")));
    db::Table *mov = form->Righe();
    // The line goes from 10.00 to the promotion's 8.00, with 9.76 including tax and the discounts
    // 10 and 2 of the same row.
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 8.00);
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("UnitarioIC")).AsFloat(), 9.76);
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("Sc1")).AsFloat(), 10);
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("Sc2")).AsFloat(), 2);

    // "Esci" changes nothing.
    ui::ModalDriver esci;
    esci.Expect<TFListino>([](TFListino &listino) { listino.Button2->click(); });
    form->ApriListino();
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 8.00);
}

// "Imposta Listino Vendita" (F6) opens the price update of the line's article, except for a profile
// whose line prices are restricted: its pop-up item is disabled and F6 opens nothing.
TEST_F(DocumentiTrasportoTest, ARestrictedProfileCannotSetTheSaleListFromALine)
{
    for (bool blocca : {false, true}) {
        SCOPED_TRACE(blocca ? "restricted profile" : "free profile");
        // The flag is set before the form opens, so the form is built and shown under the profile
        // being tested.
        app::CurrentSession().flags.bloccaDistinta = blocca;
        QPointer<TFDocumenti> form = Open();
        LineaPenna(*form);
        form->Righe()->First();
        form->PageControl1->setCurrentWidget(form->TabDistinta);
        // Keyboard focus and key presses need an active window, not merely a shown one.
        ShowActive(form);
        // popup() returns at once, unlike exec(), so the item can be examined while the menu is
        // open. It is hidden before F6, or the menu would hold the keyboard.
        form->PopupMenu1->popup(form->mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        EXPECT_EQ(form->Azione(QStringLiteral("Imposta Listino Vendita"))->isEnabled(), !blocca);
        form->PopupMenu1->hide();
        form->DBGrid1->setFocus();
        ui::ModalDriver driver;
        // A window is expected for the free profile alone. It is rejected, since the test is about
        // whether F6 opens it and not about changing prices.
        if (!blocca) driver.Expect<TFAggiorna>([](TFAggiorna &aggiorna) { aggiorna.reject(); });
        QTest::keyClick(form->DBGrid1, Qt::Key_F6);
        QApplication::processEvents();
        // Both counts matter: the number shown proves that nothing opened for the restricted
        // profile, and nothing pending proves that the expected window did open for the free one.
        EXPECT_EQ(driver.ShownForms().size(), blocca ? 0 : 1);
        EXPECT_EQ(driver.Pending(), 0);
        // The form is deleted here so that the second pass starts with a new one and no window of
        // the first can take its keys.
        delete form.data();
    }
}

TEST_F(DocumentiTrasportoTest, ARestrictedProfileCannotTypeOverALinePrice)
{
    app::CurrentSession().flags.bloccaDistinta = true;
    TFDocumenti *form = Open();
    LineaPenna(*form);
    form->Righe()->First();
    form->PageControl1->setCurrentWidget(form->TabDistinta);
    QApplication::processEvents();
    const auto *model = qobject_cast<db::DatasetModel *>(form->DBGrid1->model());
    ASSERT_NE(model, nullptr);
    int colonna = -1;
    // The column is found by field name, so the test does not depend on column order. There is no
    // break: with several "Unitario" columns the last one is used.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->FieldNameAt(c).startsWith(QLatin1String("Unitario"), Qt::CaseInsensitive)) colonna = c;
    ASSERT_GE(colonna, 0);
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(model->index(0, colonna));
    QTest::keyClicks(form->DBGrid1, QStringLiteral("99"));
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    // Ends an edit the keys may have left open, so that the price read next is the line's settled
    // value.
    form->Righe()->CheckBrowseMode();
    EXPECT_DOUBLE_EQ(form->Righe()->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 10.00);

    // The same form stays open while the flag changes, so the lock has to follow the session at
    // the time of typing, not as it was when the form opened. This second half also shows that the
    // keys do reach the cell, without which the first half would prove nothing.
    app::CurrentSession().flags.bloccaDistinta = false;
    // The cell is chosen again because Return may have moved the selection.
    form->DBGrid1->setCurrentIndex(model->index(0, colonna));
    QTest::keyClicks(form->DBGrid1, QStringLiteral("99"));
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    form->Righe()->CheckBrowseMode();
    // Only a difference is required, as the column found need not be UnitarioIE itself and a price
    // typed in another one would give a different figure here.
    EXPECT_NE(form->Righe()->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 10.00)
        << "the same keys change the price of an unrestricted profile";
}

} // namespace
