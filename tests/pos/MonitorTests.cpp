// The payment dialog on a real company: the split typed by the clerk lands in the document's row,
// an unbalanced split keeps the dialog open, and a part left on credit books the paid part in one
// transaction.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/Cassa.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Monitor.h"
#include "pos/Pagamento.h"
#include "pos/Programmi.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace test {
namespace {

using pos::TFMonitor;

// Registers one invoice with a single due date, opens the payment dialog on it through
// app::Cassa::Pagamento and checks what reaches the database. The call returns only when the
// dialog has closed, so each test first hands a ModalDriver the steps to perform inside it, and a
// DialogScript records the messages. Afterwards the split is read from FATTURE, the open
// instalments from SCADENZE and the bookings from PRIMANOTA, where SERIEPRIMA 5 marks the row of
// the registration itself. The MonitorCalcoli tests check the arithmetic behind the dialog without
// a company.
class MonitorTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        pos::RegisterPosForms();
        // GESTIONECASSA decides the form of the dialog: "S" shows the payment panel, and "N", as
        // on the model BR, gives the short form that asks only for the operator.
        Exec(QStringLiteral("UPDATE MODELLI SET GESTIONECASSA = 'S' WHERE CODICE = 'FT'"));
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, GESTIONECASSA) VALUES ('BR', 'Breve', 'N')"));
        // This is the 2 expected as NUM_MAG at the end of each stored split.
        Setting(QStringLiteral("MagRif"), 2);
        // Account 30 and sub-account 7 are the debit side of the collection, seen below as "30 7
        // D".
        Setting(QStringLiteral("Conto_Default"), 30);
        Setting(QStringLiteral("Sotto_Disp"), 7);
        Doc doc;
        // The protocol links the invoice to its due dates, and the number 42 returns in the
        // description of the journal rows.
        doc.protocollo = 11;
        doc.serieprima = 5;
        doc.numDoc = 42;
        doc.tipoDoc = QStringLiteral("Fattura");
        doc.totale = 100;
        Registra(doc);
        Exec(QStringLiteral(
            "INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, RATA) VALUES (1, 5, 11, 100)"));
    }
    void TearDown() override
    {
        // These are static members and outlive the fixture, so they are emptied before the company
        // is closed; otherwise what one test registered would still be set in the next.
        app::Cassa::Pagamento = {};
        app::Cassa::ScontrinoDocumento = {};
        app::Cassa::ScontrinoAcconto = {};
        ArchivioTest::TearDown();
    }

    // The total is the one the dialog must balance against and need not equal the 100 of the
    // invoice: several tests pass 50 or 38.90 for the same row.
    app::DatiPagamento Dati(double totale, const QString &modello = QStringLiteral("FT"))
    {
        app::DatiPagamento d;
        d.modello = modello;
        d.serieprima = 5;
        d.codMastro = 1;
        d.segno = QStringLiteral("A");
        d.totale = Money::FromDouble(totale);
        return d;
    }

    // Returns the seven kinds of payment followed by the store number. A null column reads as 0,
    // so a row on which nothing was stored gives eight zeros, while a stored one ends in 2. No row
    // gives an empty list.
    QVariantList Split()
    {
        QSqlQuery q = m_observer.varnetica->Run(QStringLiteral(
            "SELECT CONTANTI, ASSEGNI, BANCOMAT, CARTECREDITO, FINANZIAMENTI, UTILIZZOBUONI, SOSPESO, "
            "NUM_MAG FROM FATTURE WHERE SERIEPRIMA = 5"));
        QVariantList valori;
        if (q.next())
            for (int i = 0; i < 8; ++i)
                valori << q.value(i).toDouble();
        return valori;
    }

    // Replaces the content of a field with real key presses, so that the dialog sees what a clerk
    // would do. Selecting and deleting first matters because the cash field comes preset to the
    // total, and typing alone might add to it.
    static void Scrivi(QLineEdit *campo, const QString &testo)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, testo);
    }
};

TEST_F(MonitorTest, TheClerkSplitsThePaymentAndAnUnbalancedSplitStaysOpen)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFMonitor>([&](TFMonitor &f) {
        // An ASSERT inside the lambda leaves only the lambda, not the test; the checks after
        // Pagamento still run.
        ASSERT_TRUE(test::BecameActive(&f));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Stampa Scontrino"));
        EXPECT_EQ(f.LabelTotale->text(), QStringLiteral("Totale Scontrino 50,00"));
        // The full form is 410 high and the short one 195, which is how later tests tell them
        // apart.
        EXPECT_EQ(f.height(), 410);
        EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // A new receipt: cash preset to the total.
        EXPECT_EQ(f.Importi[pos::Contanti]->text(), QStringLiteral("50,00"));
        Scrivi(f.Importi[pos::Contanti], QStringLiteral("30"));
        QTest::keyClick(f.Importi[pos::Contanti], Qt::Key_Tab);
        Scrivi(f.Importi[pos::Assegni], QStringLiteral("19,99"));
        // 30 and 19,99 make 49,99, one cent short of 50,00.
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(script.Last().text, QStringLiteral("Importi non bilanciati!"));
        // Every press stores the split, balanced or not.
        EXPECT_EQ(Split(), (QVariantList{30.0, 19.99, 0.0, 0.0, 0.0, 0.0, 0.0, 2.0}));
        Scrivi(f.Importi[pos::Assegni], QStringLiteral("20"));
        // Return in an amount field confirms just like the button, and now 30 + 20 matches the
        // total.
        QTest::keyClick(f.Importi[pos::Assegni], Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    const app::EsitoPagamento esito = app::Cassa::Pagamento(nullptr, Dati(50));
    EXPECT_TRUE(esito.confermato);
    // Nothing pending means the dialog did open; without this check a dialog that never appeared
    // would skip the expectations in the lambda unnoticed.
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(Split(), (QVariantList{30.0, 20.0, 0.0, 0.0, 0.0, 0.0, 0.0, 2.0}));
}

// What the till took closes the receipt's due dates but for what was left on credit, and is booked
// as a collection; a receipt left wholly on credit keeps its due dates and books nothing.
TEST_F(MonitorTest, WhatTheTillTookClosesTheDueDatesButForTheCredit)
{
    // The amounts are typed text with a decimal comma. Empty lists mean that no due date is left
    // open or that nothing is booked.
    struct Case {
        const char *contanti, *bancomat, *carta, *sospeso;
        QStringList rate;     // SCADENZA RATA, by due date
        QStringList giornale; // the journal rows booked, by key
    };
    const QString acc = QStringLiteral(" Acc. s/Fattura n.42 del 02/03/2026");
    // Each case adds up to 38,90. The first, 20 + 10 + 8,90, is fully paid: both due dates go and
    // the three kinds are booked as one collection of 38.9. The second is wholly on credit and
    // changes nothing. In the third 10 is paid and 28,90 stays open, split into two equal parts of
    // 14.45.
    const Case cases[] = {
        {"20", "10", "8,90", "0", {}, {"1 10 A 38.9" + acc, "30 7 D 38.9" + acc}},
        {"0", "0", "0", "38,90", {"2026-04-30 19.45", "2026-05-31 19.45"}, {}},
        {"10",
         "0",
         "0",
         "28,90",
         {"2026-04-30 14.45", "2026-05-31 14.45"},
         {"1 10 A 10" + acc, "30 7 D 10" + acc}},
    };
    for (const Case &c : cases) {
        Exec(QStringLiteral("DELETE FROM SCADENZE"));
        // The row with SERIEPRIMA 5 comes from the registration and has to survive; only the
        // collections booked by the previous case are removed.
        Exec(QStringLiteral("DELETE FROM PRIMANOTA WHERE SERIEPRIMA <> 5"));
        // Puts the amounts back to null, so that the split stored by the previous case does not
        // carry over into the next dialog.
        Exec(QStringLiteral("UPDATE FATTURE SET CONTANTI = NULL, BANCOMAT = NULL, CARTECREDITO = NULL, "
                            "SOSPESO = NULL WHERE SERIEPRIMA = 5"));
        // Two equal instalments of 19.45 make up the 38.90 of the receipt.
        Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, RATA, SCADENZA) VALUES "
                            "(1, 5, 11, 19.45, '2026-04-30')"));
        Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, RATA, SCADENZA) VALUES "
                            "(2, 5, 11, 19.45, '2026-05-31')"));
        ui::DialogScript script;
        ui::ModalDriver driver;
        driver.Expect<TFMonitor>([&](TFMonitor &f) {
            ASSERT_TRUE(test::BecameActive(&f));
            // Each of the four fields is overwritten, including those at 0, since cash is preset
            // to the total and would unbalance the split.
            Scrivi(f.Importi[pos::Contanti], QLatin1String(c.contanti));
            Scrivi(f.Importi[pos::Bancomat], QLatin1String(c.bancomat));
            Scrivi(f.Importi[pos::CarteCredito], QLatin1String(c.carta));
            Scrivi(f.Importi[pos::Sospeso], QLatin1String(c.sospeso));
            QTest::keyClick(f.Importi[pos::Sospeso], Qt::Key_Return);
            // If the dialog stays open, the messages shown are printed with the failure, which
            // tells a refused split from a database error.
            EXPECT_FALSE(f.isVisible()) << script.Texts().join(QLatin1Char('|')).toStdString();
        });
        EXPECT_TRUE(app::Cassa::Pagamento(nullptr, Dati(38.90)).confermato) << c.sospeso;
        QSqlQuery q = m_observer.varnetica->Run(
            QStringLiteral("SELECT SCADENZA, RATA FROM SCADENZE WHERE SERIEPRIMA = 5 ORDER BY SCADENZA"));
        QStringList rate;
        while (q.next())
            rate << q.value(0).toDate().toString(Qt::ISODate) + u' ' + q.value(1).toString();
        EXPECT_EQ(rate, c.rate) << c.sospeso;
        QSqlQuery g = m_observer.varnetica->Run(
            QStringLiteral("SELECT COD_MAS, COD_SUB, SEGNO, IMPORTO, DESCRIZIONE FROM PRIMANOTA WHERE "
                           "SERIEPRIMA <> 5 ORDER BY SERIEPRIMA"));
        QStringList giornale;
        while (g.next()) {
            QStringList r;
            for (int i = 0; i < 4; ++i)
                r << g.value(i).toString();
            giornale << r.join(QLatin1Char(' ')) + u' ' + g.value(4).toString();
        }
        EXPECT_EQ(giornale, c.giornale) << c.sospeso;
    }

    // Without "Sospeso" (a deposit) the registration has booked the payment already.
    Exec(QStringLiteral("DELETE FROM PRIMANOTA WHERE SERIEPRIMA <> 5"));
    // The due dates are deliberately left as the last case had them, two open ones, and the count
    // of 2 below relies on that order of the cases.
    Exec(QStringLiteral("UPDATE FATTURE SET CONTANTI = NULL, SOSPESO = NULL WHERE SERIEPRIMA = 5"));
    ui::ModalDriver driver;
    driver.Expect<TFMonitor>([&](TFMonitor &f) {
        ASSERT_TRUE(test::BecameActive(&f));
        EXPECT_FALSE(f.Importi[pos::Sospeso]->isVisible());
        QTest::keyClick(f.Importi[pos::Contanti], Qt::Key_Return);
    });
    app::DatiPagamento acconto = Dati(38.90);
    // Hides the credit field; the dialog then only records the split.
    acconto.abilitaSospeso = false;
    EXPECT_TRUE(app::Cassa::Pagamento(nullptr, acconto).confermato);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE")), 2);
    // Only the row of the registration: a second collection here would count the deposit twice.
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), 1);
}

// Checks that a refused value is left selected, so that the next key press replaces it without any
// clearing.
TEST_F(MonitorTest, AfterARefusalTheClerkTypesOverTheRefusedValue)
{
    Setting(QStringLiteral("Operatore"), QStringLiteral("S"));
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFMonitor>([&](TFMonitor &f) {
        ASSERT_TRUE(test::BecameActive(&f));
        // Types into whatever holds the focus and clears nothing, unlike Scrivi. That is the point
        // of the test: if the refused value were not selected, the texts would come out as "07"
        // and "3040".
        const auto scrivi = [](const char *testo) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(testo));
        };
        // The operator field has the focus; "0" is no operator.
        scrivi("0");
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_EQ(script.Last().text, QStringLiteral("Codice operatore non valido!"));
        ASSERT_EQ(QApplication::focusWidget(), f.EditOperatore);
        scrivi("7");
        EXPECT_EQ(f.EditOperatore->text(), QStringLiteral("7"));
        Scrivi(f.Importi[pos::Contanti], QStringLiteral("30"));
        QTest::keyClick(f.Importi[pos::Contanti], Qt::Key_Tab);
        Scrivi(f.Importi[pos::Assegni], QStringLiteral("10"));
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_EQ(script.Last().text, QStringLiteral("Importi non bilanciati!"));
        // The focus returns to the first amount, cash, although the cheque field was the last one
        // typed in.
        ASSERT_EQ(QApplication::focusWidget(), f.Importi[pos::Contanti]);
        // 40 replaces the 30, and with the 10 in cheques the split reaches 50.
        scrivi("40");
        EXPECT_EQ(f.Importi[pos::Contanti]->text(), QStringLiteral("40"));
        QTest::keyClick(f.Importi[pos::Contanti], Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(app::Cassa::Pagamento(nullptr, Dati(50)).confermato);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(Split(), (QVariantList{40.0, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 2.0}));
}

// Cancelling does not mean undoing here: the split, the reduced due date and the journal rows are
// written all the same, and only the confirmation is missing from the result.
TEST_F(MonitorTest, CreditBooksThePaidPartAndAnnullaStoresItWithoutConfirming)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFMonitor>([&](TFMonitor &f) {
        ASSERT_TRUE(test::BecameActive(&f));
        // A caption click puts the whole total on its kind.
        QTest::mouseClick(f.Didascalie[pos::Sospeso], Qt::LeftButton);
        // The caption click also clears the other kinds, so the preset cash drops to zero and the
        // split stays balanced.
        EXPECT_EQ(f.Importi[pos::Contanti]->text(), QStringLiteral("0,00"));
        EXPECT_EQ(f.Importi[pos::Sospeso]->text(), QStringLiteral("100,00"));
        EXPECT_TRUE(f.Importi[pos::Sospeso]->hasFocus());
        Scrivi(f.Importi[pos::Sospeso], QStringLiteral("40"));
        // 60 paid and 40 on credit cover the 100; a balanced split is what allows the booking
        // checked below.
        Scrivi(f.Importi[pos::Contanti], QStringLiteral("60"));
        QTest::keyClick(&f, Qt::Key_F2);
        EXPECT_TRUE(f.CheckAnalitico->isChecked());
        // The starting state of this box is not assumed; the test only requires F3 to flip it.
        const bool transazione = f.CheckTransazione->isChecked();
        QTest::keyClick(&f, Qt::Key_F3);
        EXPECT_NE(f.CheckTransazione->isChecked(), transazione);
        EXPECT_EQ(f.actions(), (QList<QAction *>{f.AzioneAnalitico, f.AzioneTransazione})); // the popup menu
        // Escape takes the place of the cancel button and must close the dialog for Pagamento to
        // return.
        QTest::keyClick(f.Importi[pos::Contanti], Qt::Key_Escape);
    });
    const app::EsitoPagamento esito = app::Cassa::Pagamento(nullptr, Dati(100));
    EXPECT_FALSE(esito.confermato);
    // The choice made with F2 comes back even though the payment was not confirmed.
    EXPECT_TRUE(esito.analitico);
    EXPECT_EQ(Split(), (QVariantList{60.0, 0.0, 0.0, 0.0, 0.0, 0.0, 40.0, 2.0}));
    // The due date of 100 shrinks to the part left on credit, 100 - 60 = 40.
    EXPECT_EQ(Value(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = 1")).toDouble(), 40.0);
    QSqlQuery q = m_observer.varnetica->Run(QStringLiteral(
        "SELECT PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, AVERE, DESCRIZIONE FROM PRIMANOTA "
        "WHERE SERIEPRIMA <> 5 ORDER BY SERIEPRIMA"));
    QStringList righe;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < 8; ++i)
            r << q.value(i).toString();
        righe << r.join(QLatin1Char(' '));
    }
    // The two rows form a balanced entry under the protocol of the invoice: 60 in AVERE on account
    // 1 10 and 60 in DARE on the cash account 30 7 taken from the settings.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("11 1 10 A 60 0 60 Acc. s/Fattura n.42 del 02/03/2026"),
                                  QStringLiteral("11 30 7 D 60 60 0 Acc. s/Fattura n.42 del 02/03/2026")}));
}

// Terms of two instalments (13,81 as 6,91 and 6,90): what is left on credit is spread over both as
// the terms spread the total, so that the open due dates add up to it; a due date left with
// nothing is no longer open.
TEST_F(MonitorTest, CreditIsSpreadOverTheReceiptsInstalments)
{
    struct Case {
        const char *sospeso, *contanti;
        QStringList rate; // SCADENZA RATA, by due date
    };
    // For 8,81 the first share is 8.81 * 6.91 / 13.81 = 4.408, rounded to 4.41, and the last takes
    // the remaining 4.40. For 0,01 the first share is 0.005003, which rounds up to the whole cent;
    // the second is left with 0 and its row disappears.
    const Case cases[] = {
        {"8,81", "5", {QStringLiteral("2026-04-30 4.41"), QStringLiteral("2026-05-31 4.4")}},
        {"0,01", "13,80", {QStringLiteral("2026-04-30 0.01")}},
    };
    for (const Case &c : cases) {
        Exec(QStringLiteral("DELETE FROM SCADENZE"));
        Exec(QStringLiteral("DELETE FROM PRIMANOTA WHERE SERIEPRIMA <> 5"));
        Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, RATA, SCADENZA) VALUES "
                            "(1, 5, 11, 6.91, '2026-04-30')"));
        Exec(QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, RATA, SCADENZA) VALUES "
                            "(2, 5, 11, 6.90, '2026-05-31')"));
        ui::DialogScript script;
        ui::ModalDriver driver;
        driver.Expect<TFMonitor>([&](TFMonitor &f) {
            ASSERT_TRUE(test::BecameActive(&f));
            // Moves the whole total to credit first; the two amounts typed next replace it and the
            // cash, and must add up to 13,81 again.
            QTest::mouseClick(f.Didascalie[pos::Sospeso], Qt::LeftButton);
            Scrivi(f.Importi[pos::Sospeso], QLatin1String(c.sospeso));
            Scrivi(f.Importi[pos::Contanti], QLatin1String(c.contanti));
            QTest::keyClick(f.Importi[pos::Contanti], Qt::Key_Return);
        });
        EXPECT_TRUE(app::Cassa::Pagamento(nullptr, Dati(13.81)).confermato) << c.sospeso;
        QSqlQuery q = m_observer.varnetica->Run(
            QStringLiteral("SELECT SCADENZA, RATA FROM SCADENZE WHERE SERIEPRIMA = 5 ORDER BY SCADENZA"));
        QStringList rate;
        while (q.next())
            rate << q.value(0).toDate().toString(Qt::ISODate) + u' ' + q.value(1).toString();
        // RATA is compared as the text of a number, so 4.40 appears as 4.4.
        EXPECT_EQ(rate, c.rate) << c.sospeso;
    }
}

// Checks the distribution on its own: each share but the last is rounded in proportion to its
// instalment, and the last takes what remains, so that the shares add up exactly to the credit.
TEST(MonitorCalcoli, CreditFollowsTheInstalmentsAndTheLastTakesTheRounding)
{
    const auto m = [](double v) { return Money::FromDouble(v); };
    struct Case {
        QList<double> rate;
        double sospeso;
        QList<double> quote;
    };
    // With two equal instalments 0.03 gives 0.015, rounded to 0.02, and leaves 0.01. With three,
    // 10 * 33.34 / 100 = 3.334 and 10 * 33.33 / 100 = 3.333 both round to 3.33, and the last gets
    // 10 - 6.66 = 3.34. When the instalments are all zero there is no proportion to compute.
    const Case cases[] = {
        {{100}, 40, {40}},              // one due date takes it all
        {{50, 50}, 0.03, {0.02, 0.01}}, // halves away from zero
        {{33.34, 33.33, 33.33}, 10, {3.33, 3.33, 3.34}},
        {{0, 0}, 5, {5, 0}}, // nothing to follow: the first
    };
    // Both lists are turned into Money before the comparison, so the check is made on amounts and
    // not on raw doubles.
    for (const Case &c : cases) {
        QList<Money> rate, attese;
        for (double r : c.rate)
            rate << m(r);
        for (double q : c.quote)
            attese << m(q);
        EXPECT_EQ(pos::RipartisciSospeso(rate, m(c.sospeso), 2), attese) << c.sospeso;
    }
}

TEST_F(MonitorTest, AFailingJournalRowLeavesNoPartOfTheBookingAndTheDialogOpen)
{
    Exec(QStringLiteral("CREATE EXCEPTION E_PROVA 'conto di cassa rifiutato'"));
    // The trigger refuses only account 30, the cash side of the entry, and lets the row on account
    // 1 through. A booking without a common transaction could therefore leave half an entry
    // behind.
    Exec(QStringLiteral(
        "CREATE TRIGGER T_PROVA FOR PRIMANOTA BEFORE INSERT AS BEGIN IF (NEW.COD_MAS = 30) THEN "
        "EXCEPTION E_PROVA; END"));
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFMonitor>([&](TFMonitor &f) {
        ASSERT_TRUE(test::BecameActive(&f));
        Scrivi(f.Importi[pos::Contanti], QStringLiteral("60"));
        Scrivi(f.Importi[pos::Sospeso], QStringLiteral("40"));
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        // The failure must leave the dialog open, so the clerk can change the split and try again,
        // as the next steps do.
        EXPECT_TRUE(f.isVisible());
        ASSERT_FALSE(script.Shown().empty());
        EXPECT_EQ(script.Last().type, ui::DialogType::Error);
        // Paid in full the booking fails the same way; left wholly on credit nothing is booked and
        // the dialog closes.
        Scrivi(f.Importi[pos::Sospeso], QStringLiteral("0"));
        Scrivi(f.Importi[pos::Contanti], QStringLiteral("100"));
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        // With nothing paid there is no journal row to insert, so the trigger has no chance to
        // fire.
        Scrivi(f.Importi[pos::Contanti], QStringLiteral("0"));
        Scrivi(f.Importi[pos::Sospeso], QStringLiteral("100"));
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(app::Cassa::Pagamento(nullptr, Dati(100)).confermato);
    // Neither failed attempt left its mark: the first would have cut the due date to 40, the
    // second would have removed it.
    EXPECT_EQ(Value(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = 1")).toDouble(), 100.0);
    // Only the row of the registration remains, so the entry on account 1 was undone both times.
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), 1);
    EXPECT_EQ(Split(), (QVariantList{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 2.0}));
}

TEST_F(MonitorTest, ShortFormAndMissingRowStoreNothingAndAskOnlyTheOperator)
{
    Setting(QStringLiteral("Operatore"), QStringLiteral("S"));
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFMonitor>([&](TFMonitor &f) {
        ASSERT_TRUE(test::BecameActive(&f));
        // The model BR has GESTIONECASSA "N", hence the low form without the panel.
        EXPECT_EQ(f.height(), 195);
        EXPECT_FALSE(f.Pannello->isVisible());
        EXPECT_TRUE(f.EditOperatore->isVisible());
        // An empty operator is refused, and the "0" typed next is refused as well; only the 7
        // closes the dialog.
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_EQ(script.Last().text, QStringLiteral("Codice operatore non valido!"));
        EXPECT_TRUE(f.EditOperatore->hasFocus());
        QTest::keyClicks(f.EditOperatore, QStringLiteral("0"));
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        QTest::keyClick(f.EditOperatore, Qt::Key_Backspace);
        QTest::keyClicks(f.EditOperatore, QStringLiteral("7"));
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(app::Cassa::Pagamento(nullptr, Dati(100, QStringLiteral("BR"))).confermato);

    // A payment panel for a row that is not there: the warning, then the short form.
    driver.Expect<TFMonitor>([&](TFMonitor &f) {
        // The warning is already recorded when the steps begin, so it is shown before the dialog
        // and not in answer to a button.
        ASSERT_TRUE(test::BecameActive(&f));
        EXPECT_EQ(
            script.Last().text,
            QStringLiteral("Documento 99 non trovato. I dati dello scontrino non verranno memorizzati."));
        // The model is FT, which normally shows the panel; the short form here is due to the
        // missing row alone.
        EXPECT_EQ(f.height(), 195);
        QTest::keyClicks(f.EditOperatore, QStringLiteral("3"));
        QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    app::DatiPagamento mancante = Dati(100);
    // No invoice has this SERIEPRIMA. The payment is still confirmed, since the dialog can go on
    // without a row to write to.
    mancante.serieprima = 99;
    EXPECT_TRUE(app::Cassa::Pagamento(nullptr, mancante).confermato);
    // The zero in the last place shows that not even the store number was written to the invoice.
    EXPECT_EQ(Split(), (QVariantList{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
    // Both dialogs were confirmed with an operator, 7 and then 3, yet neither reached this row.
    EXPECT_TRUE(Value(QStringLiteral("SELECT OPERATORE FROM FATTURE WHERE SERIEPRIMA = 5")).isNull());
}

// The thousands separator is shown only while a field is not being edited, and the grouped text
// must still be read back as the same amount.
TEST_F(MonitorTest, AmountsAreEditedPlainAndShownGrouped)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFMonitor>([&](TFMonitor &f) {
        ASSERT_TRUE(test::BecameActive(&f));
        EXPECT_EQ(f.LabelTotale->text(), QStringLiteral("Totale Scontrino 1.234,50"));
        EXPECT_EQ(f.Importi[pos::Contanti]->text(), QStringLiteral("1234,50")); // the field being edited
        QTest::keyClick(f.Importi[pos::Contanti], Qt::Key_Tab);
        EXPECT_EQ(f.Importi[pos::Contanti]->text(), QStringLiteral("1.234,50"));
        // Cash alone covers the total, so Return in the untouched cheque field is enough to
        // confirm.
        QTest::keyClick(f.Importi[pos::Assegni], Qt::Key_Return);
    });
    EXPECT_TRUE(app::Cassa::Pagamento(nullptr, Dati(1234.5)).confermato);
    // Guards against "1.234,50" being read with the dot as a decimal sign.
    EXPECT_EQ(Split().value(pos::Contanti).toDouble(), 1234.5);
}

// Amounts are compared as rounded to the cents the clerk sees, so a difference too small to be
// displayed cannot block the dialog.
TEST(MonitorCalcoli, BalanceComparesTheShownAmounts)
{
    pos::RigaPagamento riga;
    riga.importi[pos::Contanti] = 30.0;
    riga.importi[pos::Assegni] = 20.0;
    EXPECT_TRUE(pos::Bilanciato(riga, Money::FromDouble(50)));
    riga.importi[pos::Assegni] = 19.99;
    EXPECT_FALSE(pos::Bilanciato(riga, Money::FromDouble(50)));
    // 30 + 20.001 is not 50 as a raw sum, but the cheque amount rounds to 20,00 and the split
    // counts as balanced.
    riga.importi[pos::Assegni] = 20.001; // shown as 20,00
    EXPECT_TRUE(pos::Bilanciato(riga, Money::FromDouble(50)));
    // An operator is a whole number other than zero: surrounding blanks are ignored and a negative
    // code is accepted.
    for (const char *valido : {"1", " 12 ", "-3"})
        EXPECT_TRUE(pos::OperatoreValido(QString::fromLatin1(valido))) << valido;
    // Empty text, zero, a decimal and letters are the refusals behind the message "Codice
    // operatore non valido!".
    for (const char *errato : {"", "0", "1,5", "abc"})
        EXPECT_FALSE(pos::OperatoreValido(QString::fromLatin1(errato))) << errato;
}

} // namespace
} // namespace test
