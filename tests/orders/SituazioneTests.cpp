// The orders-in-progress window of one article: its counts, the cut of a line, the quantity
// correction and the gate in front of the request form.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "orders/Acconti.h"
#include "orders/Ordinativi.h"
#include "orders/RepRic.h"
#include "orders/Situazione.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Elements.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Opens the modal window of an article's open order and commitment lines, works it by keyboard and
// mouse, and compares its labels and the stored rows with what each action should leave. The
// fixture stores one order and one commitment; a test then queues the answers to the message boxes
// and a handler for the window before the call that opens it, since that call returns only once
// the window closes. What the handler sees is carried out through locals captured by reference.
// The function here makes a failed QString comparison print as quoted text.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test {
namespace {

// These helpers need neither database nor window, so the test stands outside the fixture.
TEST(Ordinativi, CountsPricesAndTypedQuantities)
{
    // Only 1 takes the singular; 0 is worded as a plural in both lists.
    const struct {
        int quante;
        bool ordini;
        const char *testo;
    } conteggi[] = {{0, false, "0 Impegnativi"}, {1, false, "1 Impegnativo"}, {2, false, "2 Impegnativi"},
                    {0, true, "0 Ordini"},       {1, true, "1 Ordine"},       {3, true, "3 Ordini"}};
    for (const auto &c : conteggi)
        EXPECT_EQ(orders::TestoConteggio(c.quante, c.ordini), QString::fromUtf8(c.testo));
    // The net unit price is the total divided by the quantity, 50 / 4 = 12.5. A zero quantity
    // gives 0 instead of a division by zero.
    EXPECT_EQ(orders::NettoUnitario(50, 0), 0);
    EXPECT_EQ(orders::NettoUnitario(50, 0.00004), 0); // zero at four decimals
    EXPECT_DOUBLE_EQ(orders::NettoUnitario(50, 4), 12.5);
    // A minimum stock that is null shows as 1, while a stored 0 stays 0. The fixture leaves it
    // null for article 100, which is why the window test expects "1,00".
    EXPECT_EQ(orders::ScortaMostrata(QVariant()), 1);
    EXPECT_EQ(orders::ScortaMostrata(QVariant(0.0)), 0);
    // The dot separates thousands and the comma decimals, so "1.250" is 1250 and not one and a
    // quarter. Text that is no number gives nullopt, which a caller can tell from a typed 0.
    EXPECT_EQ(orders::LeggiQuantita(QStringLiteral("1.250")), 1250);
    EXPECT_EQ(orders::LeggiQuantita(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(orders::LeggiQuantita(QStringLiteral("due")), std::nullopt);
}

// Article 100 "Vite": one order line of 2 at 10 with 20 % off (supplier 20), one commitment
// line of 3 for customer 10, and a second commitment line in the same document for article 101.
class SituazioneTest : public ArchivioTest {
protected:
    // Fields not named in a Doc or Mov keep their defaults; the commitment relies on them for
    // customer 10 and for article 100. The serieprima value ties each line to its document.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Registra(Doc{.protocollo = 1,
                     .serieprima = 11,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ordine"),
                     .documento = QStringLiteral("OR"),
                     .numDoc = 4,
                     .inoltrato = QStringLiteral("S")});
        // The window shows the price after the discount: 10 less 20 % is 8, expected below as
        // "8,0000".
        Registra(Mov{.seriemag = 1,
                     .serieprima = 11,
                     .idMag = QStringLiteral("ACQ"),
                     .colli = 2,
                     .unitario = 10,
                     .sc1 = 20,
                     .valoreOmaggio = 0});
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .tipoDoc = QStringLiteral("Impegnativo"),
                     .documento = QStringLiteral("IM"),
                     .numDoc = 9,
                     .data = QDate(2026, 3, 5)});
        Registra(Mov{.seriemag = 2, .serieprima = 12, .colli = 3});
        // This line of another article keeps document 12 alive when the line of article 100 is
        // cut, and gives article 101 an open line for the gate test.
        Registra(Mov{.seriemag = 3, .serieprima = 12, .codArt = 101});
        Exec(QStringLiteral("UPDATE ARTICOLI SET SCORTAMIN = NULL WHERE COD_ART = 100"));
    }
};

TEST_F(SituazioneTest, ShowsBothListsAndCutsTheOnlyOrderLineKeepingItsHistory)
{
    // With this setting on, a cut line leaves a row in SEGNALAZIONI; the next test runs without it
    // and expects none.
    Setting(QStringLiteral("ConservaSegnalazioni"), QStringLiteral("S"));
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    ui::ModalDriver driver;
    QStringList visto;
    driver.Expect<orders::TFSituazione>([&](orders::TFSituazione &f) {
        // A failed ASSERT inside the handler leaves only the handler, so the checks after the
        // window closes still run.
        ASSERT_TRUE(test::Activated(&f));
        visto << f.ContaImpegnativi->text() << f.TotaleImpegnativi->text() << f.ContaOrdini->text()
              << f.Scorta->text() << f.Query2->FieldByName(QStringLiteral("UnitarioIE")).DisplayText()
              << f.Query2->FieldByName(QStringLiteral("Stato")).AsString();
        f.DBGrid2->setFocus();
        // visualRect gives viewport coordinates, so the click must go to the viewport and not to
        // the grid itself. It makes the first row current before the cut.
        QTest::mouseClick(f.DBGrid2->viewport(), Qt::LeftButton, {},
                          f.DBGrid2->visualRect(f.DBGrid2->model()->index(0, 0)).center());
        // The confirmation is answered by the script within this key press, so the label read next
        // already reflects the cut.
        QTest::keyClick(f.DBGrid2, Qt::Key_T, Qt::ControlModifier);
        visto << f.ContaOrdini->text();
        QTest::keyClick(f.DBGrid1, Qt::Key_Escape);
    });
    // Leaving with Esc returns false: the caller must not go on to the request.
    EXPECT_FALSE(orders::MostraSituazione(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite")));
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_EQ(visto,
              (QStringList{QStringLiteral("1 Impegnativo"), QStringLiteral("3,00"),
                           QStringLiteral("1 Ordine"), QStringLiteral("1,00"), QStringLiteral("8,0000"),
                           QStringLiteral("INOLTRATO"), QStringLiteral("0 Ordini")}));
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Sei sicuro di voler tagliare questa segnalazione ?")});
    // The order had this single line, so its header, its accounting row and its register entry go
    // with it.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEMAG = 1")), 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 11")), 0);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("SERIEPRIMA = 11")), 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 1")), 0);
    // The history row takes supplier and quantity from the cut line. DATATAGLIO stays null even
    // though the line has just been cut; DATALAVORAZIONE is the date that is filled.
    EXPECT_EQ(Count(QStringLiteral("SEGNALAZIONI"),
                    QStringLiteral("SERIEMAG = 1 AND FORNITORE = 20 AND STATO = 'S' AND SEGNALANTE = 0 AND "
                                   "QUANTITA = 2 AND DATALAVORAZIONE IS NOT NULL AND DATATAGLIO IS NULL")),
              1);
}

TEST_F(SituazioneTest, CuttingOneOfTwoCommitmentLinesKeepsTheDocumentAndNoHistoryWhenOff)
{
    ui::DialogScript script;
    // The answers are used in order: No for the first Ctrl+T, Yes for the second.
    script.Answer(ui::mrNo).Answer(ui::mrYes);
    ui::ModalDriver driver;
    QString dopo;
    driver.Expect<orders::TFSituazione>([&](orders::TFSituazione &f) {
        ASSERT_TRUE(test::Activated(&f));
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_T, Qt::ControlModifier); // answered No: nothing cut
        EXPECT_EQ(f.ContaImpegnativi->text(), QStringLiteral("1 Impegnativo"));
        QTest::keyClick(f.DBGrid1, Qt::Key_T, Qt::ControlModifier);
        dopo = f.ContaImpegnativi->text();
        QTest::mouseClick(f.Continua, Qt::LeftButton);
    });
    // Leaving with Continua returns true even though the list of commitments is empty by then.
    EXPECT_TRUE(orders::MostraSituazione(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite")));
    EXPECT_EQ(dopo, QStringLiteral("0 Impegnativi"));
    // The one line left is that of article 101. As long as a line remains, the document's header
    // and register entry must stay.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 12")), 1);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 12")), 1);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 2")), 1);
    EXPECT_EQ(Count(QStringLiteral("SEGNALAZIONI")), 0);
}

TEST_F(SituazioneTest, QuantityCorrectionReadsThousandsDots)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<orders::TFSituazione>([&](orders::TFSituazione &f) {
        ASSERT_TRUE(test::Activated(&f));
        EXPECT_FALSE(f.Edit1->isVisible());
        f.DBGrid2->setFocus();
        f.Rettifica1->setEnabled(true); // as the menu sets it when it opens over the orders
        f.Rettifica1->trigger();
        ASSERT_TRUE(f.Edit1->isVisible());
        f.Edit1->selectAll();
        // The text is typed key by key over the selected old value, so it passes through the field
        // as a user's typing does.
        QTest::keyClicks(f.Edit1, QStringLiteral("1.250"));
        QTest::mouseClick(f.Accetta, Qt::LeftButton);
        EXPECT_FALSE(f.Edit1->isVisible());
        // The list must show the new quantity at once, before the window is closed.
        EXPECT_EQ(f.Query2->FieldByName(QStringLiteral("QUANTITA")).AsFloat(), 1250);
        QTest::mouseClick(f.Rinuncia, Qt::LeftButton);
    });
    orders::MostraSituazione(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"));
    EXPECT_EQ(driver.Errors(), QStringList());
    // The correction is stored as one package of 1250 and not as 1250 packages: COLLI goes from 2
    // to 1 and CONFEZIONE carries the quantity. The comparison is on text, so the twelve decimals
    // the server writes are part of it.
    EXPECT_EQ(Value(QStringLiteral("SELECT COLLI || '/' || CONFEZIONE || '/' || COLLIOMAGGIO FROM MAGAZZINO "
                                   "WHERE SERIEMAG = 1"))
                  .toString(),
              QStringLiteral("1/1250.000000000000/0"));
}

// The gate returns true when the request was run and false when the user backed out of the window.
TEST_F(SituazioneTest, GateShowsTheRequestAtOnceOnlyWithoutOpenLines)
{
    int richieste = 0;
    const auto richiesta = [&] { ++richieste; };
    {
        // No window is expected here, and the empty list of shown forms proves that none came up.
        // The block ends this driver before the next one is created.
        ui::ModalDriver driver; // article 102 is on no order: no window comes up
        EXPECT_TRUE(orders::CancelloRichiesta(nullptr, 102, QString(), QString(), richiesta));
        EXPECT_EQ(driver.ShownForms(), QStringList());
    }
    {
        ui::ModalDriver driver;
        // The two handlers serve the two calls below in order: Esc for article 100, Enter on
        // Continua for article 101.
        driver.Expect<orders::TFSituazione>(
            [](orders::TFSituazione &f) { QTest::keyClick(f.Rinuncia, Qt::Key_Escape); });
        driver.Expect<orders::TFSituazione>(
            [](orders::TFSituazione &f) { QTest::keyClick(f.Continua, Qt::Key_Return); });
        EXPECT_FALSE(orders::CancelloRichiesta(nullptr, 100, QString(), QString(), richiesta));
        // Still 1 from the first block: backing out did not run the request. Going on for article
        // 101 then brings it to 2.
        EXPECT_EQ(richieste, 1);
        EXPECT_TRUE(orders::CancelloRichiesta(nullptr, 101, QString(), QString(), richiesta));
        EXPECT_EQ(richieste, 2);
        EXPECT_EQ(driver.Errors(), QStringList());
    }
}

// Enter in either list goes on to the request, as "&Continua" does.
TEST_F(SituazioneTest, EnterInEitherListGoesOnAsContinua)
{
    int richieste = 0;
    for (const char *lista : {"DBGrid1", "DBGrid2"}) {
        SCOPED_TRACE(lista);
        ui::ModalDriver driver;
        driver.Expect<orders::TFSituazione>([&](orders::TFSituazione &f) {
            ASSERT_TRUE(test::Activated(&f));
            // The grid is found by its object name, so renaming a list in the form breaks this
            // lookup.
            auto *grid = f.findChild<ui::DBGrid *>(QLatin1String(lista));
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        });
        EXPECT_TRUE(orders::CancelloRichiesta(nullptr, 100, QString(), QString(), [&] { ++richieste; }));
        EXPECT_EQ(driver.Errors(), QStringList());
    }
    // One request for each list: Enter must not run it twice in the same window.
    EXPECT_EQ(richieste, 2);
}

// A commitment with a deposit of 50: its receipt (Ctrl+R) and, once cut, the refund offer.
TEST_F(SituazioneTest, ReceiptAndRefundOfferForACommitmentWithCredit)
{
    Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, CAUSALE, GESTIONECASSA) VALUES ('IM', "
                        "'Impegnativo', 'VEN', 'N')"));
    Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
    Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
    Setting(QStringLiteral("CONTO_DEFAULT"), 5);
    Setting(QStringLiteral("SOTTO_DISP"), 6);
    Setting(QStringLiteral("ControllaAcconti"), QStringLiteral("S"));
    // Counters start at 1000 so that the keys of the deposit's rows cannot meet the small ones the
    // fixture wrote by hand.
    for (const char *contatore : {"PROTOCOLLO", "SERIEPRIMA", "SERIESCAD"})
        Setting(QLatin1String(contatore), 1000);
    // The document type was inserted by plain SQL, so the open dataset must be read again to see
    // it.
    m_dati->Modelli->Refresh();
    orders::RegistraAcconto(*m_dati, orders::Acconto{.serieprima = 12,
                                                     .impegnativo = true,
                                                     .codSub = 10,
                                                     .importo = Money::FromDouble(50),
                                                     .oggi = QDate::currentDate()});
    QStringList ricevuta;
    // The hook receives the receipt instead of a printer. It captures a local, so it has to be
    // emptied before this test returns.
    orders::Ricevute::Uscita = [&](TRepRic &r, bool) {
        ricevuta = r.QRMemo1->Text().split(QLatin1Char('\n'));
    };
    ui::DialogScript script;
    // Yes confirms the cut and No declines the refund that is offered after it.
    script.Answer(ui::mrYes).Answer(ui::mrNo);
    ui::ModalDriver driver;
    driver.Expect<orders::TFSituazione>([&](orders::TFSituazione &f) {
        ASSERT_TRUE(test::Activated(&f));
        f.DBGrid1->setFocus();
        EXPECT_TRUE(f.DBGrid1->toolTip().endsWith(QStringLiteral(": crediti da conteggiare EUR 50,00")))
            << f.DBGrid1->toolTip().toStdString();
        // The receipt comes first because it describes the line, which the cut then removes.
        QTest::keyClick(f.DBGrid1, Qt::Key_R, Qt::ControlModifier);
        QTest::keyClick(f.DBGrid1, Qt::Key_T, Qt::ControlModifier);
        QTest::keyClick(f.Rinuncia, Qt::Key_Escape);
    });
    orders::MostraSituazione(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"));
    orders::Ricevute::Uscita = {};
    EXPECT_EQ(driver.Errors(), QStringList());
    // The size is asserted because the two lines are indexed next.
    ASSERT_EQ(ricevuta.size(), 2);
    EXPECT_EQ(ricevuta[0],
              QStringLiteral("Si riceve la somma di EUR 50,00 dal Sig. Bianchi Mario per l'acquisto di "
                             "nr. 3   Vite (Codice Prodotto: A100)."));
    EXPECT_EQ(ricevuta[1], QStringLiteral("Ns. riferimento Impegnativo nr.9 del 05/03/2026"));
    // Exactly two questions in this order: the refund is offered only after the cut has been
    // confirmed.
    EXPECT_EQ(
        script.Texts(),
        (QStringList{
            QStringLiteral("Sei sicuro di voler tagliare questa segnalazione ?"),
            QStringLiteral("Sono presenti dei crediti a nome del cliente. Vuoi procedere al rimborso?")}));
}

} // namespace
} // namespace test
