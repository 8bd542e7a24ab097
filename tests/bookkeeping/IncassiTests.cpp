/*
 * Checks how a customer's open due date is collected, from the rule on the amount up to the window
 * that lists due dates and the dialog that posts one. SetUp gives every test the same two
 * invoices. The first tests call the bookkeeping functions directly, mostly with an Incasso built
 * by Base, and read the tables back through Righe, Rata and Count. The window tests search with
 * Button2 of TFSospesi, collect with Button3 and answer the modal TFIncassi through a ModalDriver,
 * whose expectation has to be registered before the dialog opens. A DialogScript gathers the
 * messages shown on the way.
 */
#include "RibaFixture.h"
#include "support/ActiveWindow.h"
#include "support/Mouse.h"

#include "app/Session.h"
#include "bookkeeping/Incassi.h"
#include "bookkeeping/IncassiForm.h"
#include "bookkeeping/SospesiForm.h"
#include "documents/BolleFatturate.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace bookkeeping;

namespace test {
namespace {

Money M(double value)
{
    return Money::FromDouble(value);
}

// Cash, cheques, debit card and credit card; nothing on the other means.
Mezzi Split(double contanti, double assegni = 0, double bancomat = 0, double carte = 0)
{
    Mezzi m;
    m.contanti = M(contanti);
    m.assegni = M(assegni);
    m.bancomat = M(bancomat);
    m.carteCredito = M(carte);
    return m;
}

// Customer 10 owes 100 on an invoice of 150 (seriescad 501); a second due date of 30 (502)
// belongs to another customer's document.
class IncassiTest : public RibaTest {
protected:
    void SetUp() override
    {
        RibaTest::SetUp();
        // At rate 2, 100 EUR are 50 DUE, so an amount that was not converted shows up at once as a
        // wrong figure.
        Exec(QStringLiteral(
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('DUE', 'Doppia', 2, 2)"));
        Fattura(5000, 50000, {100}, 501);
        // Type, number and date of this invoice return in the text of the posted rows. INOLTRATO
        // 'T' marks it as forwarded, which the window test relies on when it sets bloccoTx.
        Exec(
            QStringLiteral("UPDATE FATTURE SET SOGGETTO = 'Clienti', CODICE = 10, TOTALE = 150, NUMDOC = 7, "
                           "TIPODOC = 'Fattura', DOCUMENTO = 'FT', INOLTRATO = 'T' WHERE PROTOCOLLO = 5000"));
        Fattura(5100, 51000, {30}, 502);
        Exec(QStringLiteral("UPDATE FATTURE SET SOGGETTO = 'Clienti', CODICE = 11 WHERE PROTOCOLLO = 5100"));
    }

    // A collection of the due date of 100 EUR, whose open amount the list showed as `aperto` in
    // the list's currency.
    Incasso Base(double totale, Mezzi mezzi, const QString &divisa = QStringLiteral("EUR"),
                 double aperto = 100)
    {
        // Total, split and open amount are all in `divisa`, while the document stays in EUR. A
        // collection in DUE must therefore pass `aperto` in DUE too: 50 for the whole due date,
        // not the default 100.
        Incasso i;
        i.cliente = 10;
        i.divisa = divisa;
        i.divisaDocumento = QStringLiteral("EUR");
        i.seriescad = 501;
        i.riferimento =
            RiferimentoDocumento(QStringLiteral("Fattura"), QStringLiteral("7"), QDate(2026, 3, 1));
        i.data = QDate(2026, 5, 4);
        i.totale = M(totale);
        i.mezzi = mezzi;
        i.importoSospeso = M(aperto);
        return i;
    }

    QStringList Righe(const QString &sql, int protocollo)
    {
        // Each row becomes one string with its columns joined by blanks, so an expected row reads
        // like "40 20". The protocol is bound to the single ? that the statement must contain.
        QStringList rows;
        QSqlQuery q = m_observer.varnetica->Run(sql, {protocollo});
        while (q.next()) {
            QStringList values;
            // value() gives an invalid QVariant for an index past the last column, and that ends
            // the loop without a column count.
            for (int c = 0; q.value(c).isValid(); ++c)
                values << q.value(c).toString();
            rows << values.join(QLatin1Char(' '));
        }
        return rows;
    }

    // Every row the posting writes, counted.
    QList<int> Conteggi()
    {
        return {Count(QStringLiteral("REGISTRO")), Count(QStringLiteral("PRIMANOTA")),
                Count(QStringLiteral("FATTURE")), Count(QStringLiteral("SCADENZE"))};
    }
};

TEST_F(IncassiTest, AmountExitRule)
{
    // The last two fields are what total and cash must be after the check, since ControllaImporto
    // corrects both in place. In a refused case such as 120 against 100 open, both go back to 100.
    struct Case {
        double totale;
        Mezzi mezzi;
        EsitoImporto esito;
        double totaleDopo, contantiDopo;
    } cases[] = {
        {100, Split(100), EsitoImporto::Invariato, 100, 100},
        {60, Split(40, 0, 0, 20), EsitoImporto::Invariato, 60, 40},
        {60, Split(100), EsitoImporto::Contanti, 60, 60},     // a new amount: all in cash
        {100, {}, EsitoImporto::Contanti, 100, 100},          // no split yet
        {120, Split(100), EsitoImporto::Rifiutato, 100, 100}, // above the open amount
        {0, {}, EsitoImporto::Rifiutato, 100, 100},
        {-5, Split(-5), EsitoImporto::Rifiutato, 100, 100},
        {120, Split(120), EsitoImporto::Rifiutato, 100, 100}, // a split typed first does not carry it
    };
    for (const Case &c : cases) {
        // Total and split are copied for each case because the check writes to its arguments and
        // the table is const.
        Money totale = M(c.totale);
        Mezzi mezzi = c.mezzi;
        EXPECT_EQ(ControllaImporto(totale, mezzi, M(100)), c.esito) << c.totale;
        EXPECT_EQ(totale, M(c.totaleDopo)) << c.totale;
        EXPECT_EQ(mezzi.contanti, M(c.contantiDopo)) << c.totale;
        // Whenever the check rewrites the amounts it must leave a split that adds up to the total.
        // For 60 with 100 in cash, the cash becomes 60.
        if (c.esito != EsitoImporto::Invariato) {
            EXPECT_EQ(mezzi.Somma(), totale) << c.totale;
        }
    }
    // 30 + 30 makes 60, not 50, so a split above the amount is as unbalanced as one below it.
    EXPECT_FALSE(Bilanciato(Split(30, 30), M(50)));
    EXPECT_TRUE(Bilanciato(Split(30, 20), M(50)));
    EXPECT_TRUE(Bilanciato(Split(49.999), M(50))); // agree at two decimals
}

TEST_F(IncassiTest, CollectionInFullAndInPart)
{
    const int protocollo = RegistraIncasso(*m_dati, Base(100, Split(100)));
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT r.DIVISA, r.TIPOREG, CAST(r.DATAREG AS DATE) FROM REGISTRO r WHERE "
                             "r.PROTOCOLLO = ?"),
              protocollo),
        QStringList{QStringLiteral("EUR Generico 2026-05-04")});
    // The entry is double: the customer's account 1 10 is credited and account 6 601 debited for
    // the same 100. IMPORTO repeats the figure that stands in DARE or AVERE, and both rows carry
    // the reference built in Base.
    EXPECT_EQ(Righe(QStringLiteral("SELECT COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, AVERE, DESCRIZIONE FROM "
                                   "PRIMANOTA WHERE PROTOCOLLO = ? ORDER BY SERIEPRIMA"),
                    protocollo),
              (QStringList{QStringLiteral("1 10 A 100 0 100 C/to Fattura n.7 del 01/03/2026"),
                           QStringLiteral("6 601 D 100 100 0 C/to Fattura n.7 del 01/03/2026")}));
    // The collection is itself a row of FATTURE under the new protocol, with its own type
    // Inc.Sospesi. The means of payment are stored in the columns of this row.
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT SOGGETTO, CODICE, TIPODOC, CONTANTI, ASSEGNI, BANCOMAT, CARTECREDITO, "
                             "FINANZIAMENTI, UTILIZZOBUONI FROM FATTURE WHERE PROTOCOLLO = ?"),
              protocollo),
        QStringList{QStringLiteral("Clienti 10 Inc.Sospesi 100 0 0 0 0 0")});
    // A due date paid in full is deleted rather than kept at zero, and the one of the other
    // customer stays as it was.
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD = 501")), 0);
    EXPECT_DOUBLE_EQ(Rata(502), 30);
}

// Deleting the collection's registration gives its due date back, whole or in part.
TEST_F(IncassiTest, DeletingTheCollectionGivesTheDueDateBack)
{
    // The second pass needs the first to have restored the due date. Paying 100 removes row 501,
    // so the deletion must create it again under the same number; paying 60 leaves 40, which must
    // rise back to 100.
    for (const double pagato : {100.0, 60.0}) {
        SCOPED_TRACE(pagato);
        const int protocollo = RegistraIncasso(*m_dati, Base(pagato, Split(pagato)));
        // The deletion of the rows runs inside a transaction opened by the caller, who must commit
        // it before the due date is read back.
        db::Transaction transazione(*m_dati->Database2);
        documents::EliminaRigheRegistrazione(*m_dati->Database2, protocollo);
        transazione.Commit();
        EXPECT_DOUBLE_EQ(Rata(501), 100);
    }
}

TEST_F(IncassiTest, PartialSplitLowersTheDueDate)
{
    Mezzi mezzi;
    mezzi.contanti = M(40);
    mezzi.carteCredito = M(20);
    const int protocollo = RegistraIncasso(*m_dati, Base(60, mezzi));
    // 100 less the 60 collected: the row stays, with the same number and the remainder as its
    // amount.
    EXPECT_DOUBLE_EQ(Rata(501), 40);
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT CONTANTI, CARTECREDITO FROM FATTURE WHERE PROTOCOLLO = ?"), protocollo),
        QStringList{QStringLiteral("40 20")});
    // The split by means does not reach the ledger rows: 40 in cash and 20 by credit card still
    // give a single debit of 60.
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT SEGNO, IMPORTO FROM PRIMANOTA WHERE PROTOCOLLO = ? ORDER BY SERIEPRIMA"),
              protocollo),
        (QStringList{QStringLiteral("A 60"), QStringLiteral("D 60")}));
}

TEST_F(IncassiTest, ListInAnotherCurrency)
{
    TDati::OpenShared(m_dati->Divise);
    db::Query lista(m_dati->Database2);
    // Only the due dates of the customer asked for are listed: 502 belongs to customer 11, so one
    // row is expected.
    ApriSospesi(lista, 10);
    ASSERT_EQ(lista.RecordCount(), 1);
    const double rata = lista.FieldByName(QStringLiteral("RATA")).AsFloat();
    // The open amount shown in the list's currency: 100 EUR at rate 2 are 50.
    EXPECT_DOUBLE_EQ(
        m_dati->Cambia(lista.FieldByName(QStringLiteral("DIVISA")).AsString(), QStringLiteral("DUE"), rata),
        50);
    lista.Close();

    const int protocollo = RegistraIncasso(*m_dati, Base(20, Split(20), QStringLiteral("DUE"), 50));
    // The registration keeps the currency of the collection, not that of the document.
    EXPECT_EQ(Committed(QStringLiteral("SELECT DIVISA FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
                  .toString(),
              QStringLiteral("DUE"));
    EXPECT_DOUBLE_EQ(Rata(501), 60); // lowered by 20 DUE = 40 EUR
    // The 60 EUR left are 30 DUE, so this second collection closes the due date and its row must
    // disappear. A remainder caused by the conversion would keep the row alive.
    RegistraIncasso(*m_dati, Base(30, Split(30), QStringLiteral("DUE"), 30));
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD = 501")), 0);

    ApriSospesi(lista, 12); // a customer without due dates
    EXPECT_TRUE(lista.IsEmpty());
}

TEST_F(IncassiTest, RightsToOpenTheDocument)
{
    Exec(QStringLiteral(
        "INSERT INTO MODELLI (CODICE, DESCRIZIONE, GESTIONECASSA) VALUES ('FT', 'Fattura', 'S')"));
    // The closing date equals the date of the document on purpose. The day itself counts as closed
    // and the day after, tried below, is open.
    Setting(QStringLiteral("DATACHIUSURA"), QDate(2026, 3, 1));
    app::PermissionFlags &flags = app::CurrentSession().flags;
    const QDate data(2026, 3, 1);
    // An empty string means the document may be opened; otherwise the message to show is returned.
    // With neither flag set, even a forwarded document on the closing date opens.
    EXPECT_EQ(ControllaApertura(*m_dati, QStringLiteral("FT"), data, QStringLiteral("T")), QString());
    flags.bloccoChiusura = true;
    EXPECT_EQ(ControllaApertura(*m_dati, QStringLiteral("FT"), data, QString()), incassi::NonAutorizzato);
    EXPECT_EQ(ControllaApertura(*m_dati, QStringLiteral("FT"), data.addDays(1), QString()), QString());
    // The test adds no MODELLI row for XX, and the closing block does not stop a document of that
    // code.
    EXPECT_EQ(ControllaApertura(*m_dati, QStringLiteral("XX"), data, QString()), QString());
    // The closing block is switched off before the other flag is tried, so the refusal of "T" can
    // come only from bloccoTx. A document marked "N" still opens.
    flags.bloccoChiusura = false;
    flags.bloccoTx = true;
    EXPECT_EQ(ControllaApertura(*m_dati, QStringLiteral("FT"), data, QStringLiteral("T")),
              incassi::NonAutorizzato);
    EXPECT_EQ(ControllaApertura(*m_dati, QStringLiteral("FT"), data, QStringLiteral("N")), QString());
}

TEST_F(IncassiTest, AFailureOnAnyTableLeavesNothing)
{
    const QList<int> prima = Conteggi();
    // Each table the posting touches fails in turn, so the rollback is tried wherever the error
    // may fall. The collection is in full, which would delete row 501 if any of it were kept.
    for (const char *table : {"REGISTRO", "PRIMANOTA", "FATTURE", "SCADENZE"}) {
        FailOn(QLatin1String(table));
        EXPECT_ANY_THROW(RegistraIncasso(*m_dati, Base(100, Split(100)))) << table;
        // The posting must close its own transaction when it throws, or the next one would start
        // inside a transaction left open.
        EXPECT_FALSE(m_dati->Database2->InTransaction()) << table;
        // The failure is removed before the next table is armed, so that each pass fails on one
        // table only.
        DropFailure();
        EXPECT_EQ(Conteggi(), prima) << table;
        EXPECT_DOUBLE_EQ(Rata(501), 100) << table;
    }
}

TEST_F(IncassiTest, WindowCollectsTheCurrentDueDate)
{
    ui::DialogScript script;
    auto *form = new TFSospesi(nullptr);
    form->show();
    form->DBLookupComboBox1->SetKeyValue(10);
    form->Button2Click();
    EXPECT_EQ(form->Debito->text(), QStringLiteral("100,00"));

    ui::ModalDriver driver;
    // Button3Click does not return until the modal dialog closes, so the steps inside the dialog
    // are handed over beforehand and run while it is open.
    driver.Expect<TFIncassi>([&](TFIncassi &d) {
        EXPECT_EQ(d.Totale->GetField()->AsFloat(), 100);
        EXPECT_EQ(d.Contanti->GetField()->AsFloat(), 100);
        // 120 is more than the 100 due: the exit rule returns false and puts the total back to
        // 100.
        d.Incassi->FieldByName(QStringLiteral("Totale")).SetAsFloat(120);
        EXPECT_FALSE(d.DBEdit7Exit());
        EXPECT_EQ(d.Totale->GetField()->AsFloat(), 100);
        // 50 is allowed but no longer matches the 100 in cash proposed at the start, so the whole
        // new amount moves to cash.
        d.Incassi->FieldByName(QStringLiteral("Totale")).SetAsFloat(50);
        EXPECT_TRUE(d.DBEdit7Exit());
        EXPECT_EQ(d.Contanti->GetField()->AsFloat(), 50);
        // 30 + 30 makes 60 against a total of 50. The button must refuse it, leave the dialog open
        // and post nothing; with 20 in cheques the sum is right and the same button posts.
        d.Incassi->FieldByName(QStringLiteral("Contanti")).SetAsFloat(30);
        d.Incassi->FieldByName(QStringLiteral("Assegni")).SetAsFloat(30);
        d.SpeedButton1->click(); // the split does not make up the amount
        EXPECT_FALSE(d.Registrato);
        EXPECT_DOUBLE_EQ(Rata(501), 100);
        d.Incassi->FieldByName(QStringLiteral("Assegni")).SetAsFloat(20);
        d.SpeedButton1->click();
    });
    form->Button3Click();
    EXPECT_DOUBLE_EQ(Rata(501), 50);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("TIPODOC = 'Inc.Sospesi' AND CONTANTI = 30 AND "
                                                              "ASSEGNI = 20")),
              1);
    // The list is searched again.
    EXPECT_EQ(form->Debito->text(), QStringLiteral("50,00"));

    // A failed posting is reported; the dialog still closes and the list is searched again.
    FailOn(QStringLiteral("FATTURE"));
    driver.Expect<TFIncassi>([](TFIncassi &d) { d.SpeedButton1->click(); });
    form->Button3Click();
    DropFailure();
    EXPECT_DOUBLE_EQ(Rata(501), 50);
    EXPECT_EQ(form->Debito->text(), QStringLiteral("50,00"));

    app::CurrentSession().flags.bloccoTx = true; // the document was forwarded ("T")
    form->VisualizzaDocumento1Click();
    // The messages come in the order of the steps above: 120 over the amount due, the split of 60
    // against 50, the failed posting and the forwarded document.
    EXPECT_EQ(script.Texts(), (QStringList{incassi::ImportoNonConsentito, incassi::ImportiNonBilanciati,
                                           incassi::ErroreRegistrazione, incassi::NonAutorizzato}));

    form->DBLookupComboBox1->SetKeyValue(12); // no due dates
    form->Button2Click();
    EXPECT_EQ(form->Debito->text(), QStringLiteral("0,00"));
    // With an empty list no dialog may open: no expectation is registered for one, and only the
    // message is shown.
    form->Button3Click();
    EXPECT_EQ(script.Texts().last(), incassi::NessunaOperazione);
    form->close();
}

// "&Trova" pressed by its key (Qt clicks it and leaves the focus in the field) searches the
// customer whose code is still being typed; before, the list came up empty.
TEST_F(IncassiTest, ACustomerCodeTypedThenTrovaByItsKeyIsSearched)
{
    ui::DialogScript script;
    auto *form = new TFSospesi(nullptr);
    form->show();
    QLineEdit *cliente = form->DBLookupComboBox1->CodeEdit();
    cliente->setFocus();
    // No Return or Tab follows the digits, so the search itself has to turn the typed text into a
    // customer.
    QTest::keyClicks(cliente, QStringLiteral("10"));
    form->Button2->click();
    EXPECT_EQ(form->Debito->text(), QStringLiteral("100,00"));
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// The amount's rule runs before "Continua" acts: an amount over what is due, typed and confirmed
// by Return without leaving the field, is refused and nothing is posted.
TEST_F(IncassiTest, AnAmountOverTheDueDateIsRefusedBeforeReturnPostsIt)
{
    ui::DialogScript script;
    auto *form = new TFSospesi(nullptr);
    form->show();
    form->DBLookupComboBox1->SetKeyValue(10);
    form->Button2Click();
    ui::ModalDriver driver;
    bool refused = false;
    driver.Expect<TFIncassi>([&](TFIncassi &d) {
        // Keyboard focus is dependable only in an active window, and the steps below read
        // focusWidget() and hasFocus().
        ASSERT_TRUE(Activated(&d));
        d.Totale->setFocus(Qt::TabFocusReason);
        // The field after Totale receives 130 first, and only then is 130 typed as the amount. The
        // figures entered beforehand must not make the excess acceptable.
        QTest::keyClick(d.Totale, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("130"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), d.Totale);
        QTest::keyClicks(d.Totale, QStringLiteral("130"));
        QTest::keyClick(d.Totale, Qt::Key_Return);
        // Pending events are handled before the outcome is read, so a posting or a change of focus
        // that was only queued would be noticed.
        QApplication::processEvents();
        refused = !d.Registrato && d.Totale->hasFocus();
        // After the refusal the dialog is still open; rejecting it lets Button3Click return.
        d.reject();
    });
    form->Button3Click();
    EXPECT_TRUE(refused);
    EXPECT_EQ(script.Texts(), QStringList{incassi::ImportoNonConsentito});
    EXPECT_DOUBLE_EQ(Rata(501), 100);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("TIPODOC = 'Inc.Sospesi'")), 0);
    form->close();
}

// The customer is typed by name (or taken from the F4 list) in the shown window, "&Trova" lists
// the customer's open due dates and "&Incasso" collects the first one.
TEST_F(IncassiTest, TheCustomerTypedInTheWindowIsTheOneCollected)
{
    ui::DialogScript script;
    auto *form = new TFSospesi(nullptr);
    form->show();
    QLineEdit *cliente = form->DBLookupComboBox1->CodeEdit();
    QTest::keyClick(cliente, Qt::Key_F4);
    ASSERT_NE(form->DBLookupComboBox1->List(), nullptr);
    EXPECT_EQ(form->DBLookupComboBox1->List()->count(), 2);
    // The list opened by F4 is closed without a choice, so the customer comes from the typed
    // letters alone.
    QTest::keyClick(form->DBLookupComboBox1->List(), Qt::Key_Escape);
    QTest::keyClicks(cliente, QStringLiteral("Bian"));
    QTest::keyClick(cliente, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->Text(), QStringLiteral("Bianchi Mario"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(form->Debito->text(), QStringLiteral("100,00"));

    ui::ModalDriver driver;
    // The dialog is confirmed just as it opens, which collects the whole 100 in cash.
    driver.Expect<TFIncassi>([](TFIncassi &d) { d.SpeedButton1->click(); });
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(driver.Pending(), 0);
    // A due date collected in full has no row left, and Rata gives 0 for it.
    EXPECT_DOUBLE_EQ(Rata(501), 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"),
                    QStringLiteral("TIPODOC = 'Inc.Sospesi' AND CODICE = 10 AND CONTANTI = 100")),
              1);
    EXPECT_TRUE(script.Shown().empty());
    form->close();
}

// A double click on a due date opens its document through "Visualizza Documento", never the
// collection; only Enter, as "&Incasso", collects it.
TEST_F(IncassiTest, ADoubleClickShowsTheDocumentWhileEnterCollects)
{
    ui::DialogScript script;
    auto *form = new TFSospesi(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->DBLookupComboBox1->SetKeyValue(10);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_EQ(form->Debito->text(), QStringLiteral("100,00"));
    ui::ModalDriver driver;
    // The rectangle of the first cell is in viewport coordinates, so the double click has to be
    // sent to the viewport and not to the grid.
    const QRect riga = form->DBGrid1->visualRect(form->DBGrid1->model()->index(0, 0));
    test::DoubleClick(form->DBGrid1->viewport(), riga.center());
    // No expectation is registered at this point: the double click must not bring up the
    // collection dialog.
    EXPECT_TRUE(driver.ShownForms().isEmpty());
    EXPECT_DOUBLE_EQ(Rata(501), 100);
    // The document window is a child of the list form, although it shows as a window of its own;
    // that is how the test finds it.
    const QList<TFDocumenti *> documenti = form->findChildren<TFDocumenti *>();
    ASSERT_EQ(documenti.size(), 1);
    QPointer<TFDocumenti> documento = documenti.first();
    EXPECT_TRUE(documento->isVisible());
    EXPECT_TRUE(documento->isWindow());
    // Both keys are those SetUp gave to the invoice of due date 501, which proves that the row
    // clicked led to its own document.
    EXPECT_EQ(documento->SerieprimaDocumento, 50000);
    EXPECT_EQ(documento->ProtocolloDocumento, 5000);
    // The document of this bare company cannot be read back: whatever it says is scripted away.
    delete documento.data();
    // The document window had come to the front, so the list must be active again before the grid
    // can take the focus and the Return key.
    ASSERT_TRUE(test::Activated(form));

    driver.Expect<TFIncassi>([](TFIncassi &d) { d.SpeedButton1->click(); });
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_DOUBLE_EQ(Rata(501), 0);
    form->close();
}

} // namespace
} // namespace test
