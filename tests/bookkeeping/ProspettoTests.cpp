// The periodic VAT summary: totals per register and VAT code on document dates, the two detail
// windows, report 161 and the date fields.

#include "IvaFixture.h"

#include "app/ReportRegistry.h"
#include "bookkeeping/Prospetto.h"
#include "bookkeeping/RepRegistri.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the VAT summary window against a prepared company and checks its totals, its two detail
// windows, the printed report and its date fields. The fixture adds an article and a stock line,
// opens the window and sets March 2026 as the period; Button2 then fills Query1, whose current row
// decides what the detail windows show through Query3 and Query2. Both detail queries are closed
// again once their window is done, so their rows are read inside the callbacks handed to
// ui::ModalDriver. Totali reads the whole summary, while Riga makes one row current by register
// and VAT code.
struct Totale {
    QString registro, idIva;
    double imponibile, imposta;
    int num;
    bool operator==(const Totale &) const = default;
};
// gtest finds this overload through argument-dependent lookup when it has to print a Totale, for
// example "Clienti/22 275 60.5 x6".
[[maybe_unused]] void PrintTo(const Totale &t, std::ostream *os)
{
    *os << t.registro.toStdString() << '/' << t.idIva.toStdString() << ' ' << t.imponibile << ' ' << t.imposta
        << " x" << t.num;
}

class ProspettoTest : public test::IvaTest {
protected:
    void SetUp() override
    {
        IvaTest::SetUp();
        // Registration outlives a single test, so it is done just when report 110 is still
        // missing.
        if (!app::IsRegistered(110)) bookkeeping::RegisterVatReports();
        Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'ART1', 'Mele')"));
        // A line of invoice 1 at 22%: 2 x 5 at 10 less 10%.
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, CONFEZIONE, "
            "COLLIOMAGGIO, CONFEZIONEOMAGGIO, COD_IVA, RIGOLIBERO, UNITARIOIE, SC1, SC2, SC3, SC4, "
            "VALOREOMAGGIOIE) VALUES (1, 5001, 1, 2, 5, 1, 1, 1, 'Mele rosse', 10, 10, 0, 0, 0, 0)"));
        m_form = new TFProspetto(nullptr);
        m_form->show();
        // The dates are set after show(), because showing the window puts today's date in both
        // fields.
        m_form->MaskEdit1->setText(QStringLiteral("01/03/2026"));
        m_form->MaskEdit2->setText(QStringLiteral("31/03/2026"));
    }

    // Reads every row of Query1 and leaves its cursor past the last one, so a test that needs a
    // current row has to call Riga afterwards. Amounts are rounded to cents, which makes them
    // equal to literals such as 60.5 under the plain comparison of doubles in Totale.
    QList<Totale> Totali()
    {
        QList<Totale> rows;
        db::Query &q = *m_form->Query1;
        for (q.First(); !q.Eof(); q.Next())
            rows << Totale{q.FieldByName(QStringLiteral("REGISTRO")).AsString(),
                           q.FieldByName(QStringLiteral("ID_IVA")).AsString(),
                           std::round(q.FieldByName(QStringLiteral("IMPONIBILE")).AsFloat() * 100) / 100,
                           std::round(q.FieldByName(QStringLiteral("IMPOSTA")).AsFloat() * 100) / 100,
                           q.FieldByName(QStringLiteral("NUM")).AsInteger()};
        return rows;
    }
    // Makes the row with this register and VAT code current, which the detail windows depend on.
    // It returns void because ASSERT_TRUE needs that; a failure leaves this helper but does not by
    // itself stop the calling test.
    void Riga(const QString &registro, const QString &idIva)
    {
        ASSERT_TRUE(m_form->Query1->Locate(QStringLiteral("REGISTRO;ID_IVA"), {registro, idIva}));
    }

    TFProspetto *m_form = nullptr;
};

TEST_F(ProspettoTest, TotalsPerRegisterAndCodeOnDocumentDatesSignedByTheDocumentsSide)
{
    // A supplier's credit note: its partner line stands on the debit side.
    Documento({1011,
               QStringLiteral("Nota di Credito"),
               11,
               QDate(2026, 3, 7),
               QDate(2026, 3, 7),
               QStringLiteral("Fornitori"),
               20,
               "D",
               "EUR",
               50,
               11,
               0,
               61,
               "A",
               {{1, 50, 11}}});
    m_form->Button2Click();
    // The supplier's credit note counts as a document but subtracts its amounts: the 150 and 33
    // expected for "Fornitori" at 22 are 200 - 50 and 44 - 11, with NUM at 2.
    const QList<Totale> totali = Totali();
    // Invoice 6, registered in March with its date in February, is not in; the credit notes
    // lower their registers, the dollar invoice counts unconverted, takings with the customers.
    EXPECT_TRUE(totali.contains(Totale{"Clienti", "22", 275, 60.5, 6}));
    EXPECT_TRUE(totali.contains(Totale{"Clienti", "10", 60, 6, 2}));
    EXPECT_TRUE(totali.contains(Totale{"Clienti", "E", 10, 0, 1}));
    EXPECT_TRUE(totali.contains(Totale{"Fornitori", "22", 150, 33, 2}));
    // The row count catches an additional or lost group that the four contains() checks would not
    // notice.
    EXPECT_EQ(totali.size(), 10);
    EXPECT_EQ(m_form->Query1->FieldByName(QStringLiteral("IMPONIBILE")).DisplayFormat(),
              QStringLiteral("###,###,###,##0.00"));
}

TEST_F(ProspettoTest, DetailWindowsShowTheDocumentsAndStockLinesOfARowAndPrintThem)
{
    m_form->Button2Click();
    Riga(QStringLiteral("Clienti"), QStringLiteral("22"));
    QStringList documenti;
    ui::ModalDriver driver;
    // The expectation has to be in place before the click that opens the window, since that call
    // returns only after the modal window has closed. The callback reads Query3 while it is open
    // and ends by pressing Button1.
    driver.Expect<TFDettDoc>([&](TFDettDoc &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Documenti Periodo"));
        db::Query &q = *m_form->Query3;
        for (q.First(); !q.Eof(); q.Next())
            documenti << q.FieldByName(QStringLiteral("TIPODOC")).AsString() + QLatin1Char(' ') +
                             q.FieldByName(QStringLiteral("NUMDOC")).AsString();
        form.Button1->click();
    });
    m_form->RiepilogoDocumenti1Click();
    // The six documents are the same six that NUM reports for this row in the totals test.
    EXPECT_EQ(documenti, (QStringList{"Fattura 1", "Nota di Credito 2", "Fattura 3", "Fattura 5",
                                      "Nota di Addebito 7", "Corrispettivi 9"}));
    EXPECT_FALSE(m_form->Query3->Active());

    QString articolo, testo;
    double importo = 0;
    driver.Expect<TFDettIva>([&](TFDettIva &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Riepilogo Movimenti Periodo"));
        db::Query &q = *m_form->Query2;
        articolo = q.FieldByName(QStringLiteral("ID_ART")).AsString();
        importo = q.FieldByName(QStringLiteral("IMPORTO")).AsFloat();
        // What "&Stampa" prints: report 161 over the rows shown.
        TQRDialog manager(&form);
        manager.TestoTestata = QStringLiteral("Intestazione di prova");
        // The report is opened and prepared inside the callback because Query2, which supplies its
        // rows, is closed after the window.
        const app::ReportJob job = app::OpenReport(161, manager.Contesto());
        testo = rep::PageText(rep::Prepare(*job.report).pages.at(0));
        form.Button1->click();
    });
    m_form->RiepilogoMovimenti1Click();
    EXPECT_EQ(articolo, QStringLiteral("ART1"));
    // 2 x 5 = 10 units at 10 make 100, less 10% gives 90; the free 1 x 1 unit adds nothing to the
    // amount.
    EXPECT_DOUBLE_EQ(importo, 90);
    EXPECT_FALSE(m_form->Query2->Active());
    EXPECT_TRUE(testo.contains(QStringLiteral("Movimenti per Causale Iva")));
    // Columns are separated by tabs: quantity 10, free quantity 1, price 10, the four discounts
    // 10, 0, 0, 0, the free goods' value 0, the amount 90 and the VAT code. The text is the stock
    // line's own "Mele rosse", not the article's "Mele".
    EXPECT_TRUE(testo.contains(
        QStringLiteral("05/03/2026\t1\tFattura\tART1\tMele rosse\t10,00\t1,00\t10,00\t10,00\t0,00\t"
                       "0,00\t0,00\t0,00\t90,00\t22")))
        << testo.toStdString();
    // The amount standing alone on its line is the total, equal to the single row's 90.
    EXPECT_TRUE(testo.contains(QStringLiteral("\n90,00\n")));
}

// The grid's pop-up menu by keys: Shift+F10 opens it on its first item, Down and Return run the
// second.
TEST_F(ProspettoTest, TheGridsPopupMenuIsRunByKeys)
{
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    Riga(QStringLiteral("Clienti"), QStringLiteral("22"));
    // The keys are sent to the grid, so the window must be active before the grid can take the
    // focus.
    ASSERT_TRUE(test::Activated(m_form));
    m_form->DBGrid1->setFocus();
    ui::ModalDriver driver;
    bool movimenti = false;
    // Expecting TFDettIva also proves which menu item ran, as the other item opens TFDettDoc. It
    // is registered early because the window opens and closes within the Return key's call below.
    driver.Expect<TFDettIva>([&](TFDettIva &form) {
        movimenti = true;
        form.Button1->click();
    });
    QTest::keyClick(m_form->DBGrid1, Qt::Key_F10, Qt::ShiftModifier);
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_TRUE(movimenti);
}

// Tab from "Dal" selects "Al" whole: the date typed replaces it.
TEST_F(ProspettoTest, ADateEnteredByTabTakesTheDateTyped)
{
    ASSERT_TRUE(test::Activated(m_form));
    m_form->MaskEdit1->setFocus();
    QTest::keyClick(m_form->MaskEdit1, Qt::Key_Tab);
    ASSERT_TRUE(m_form->MaskEdit2->hasFocus());
    EXPECT_EQ(m_form->MaskEdit2->selectedText(), m_form->MaskEdit2->text());
    // Only digits are typed; the field's mask keeps the slashes in place.
    QTest::keyClicks(m_form->MaskEdit2, QStringLiteral("31122026"));
    EXPECT_EQ(m_form->MaskEdit2->text(), QStringLiteral("31/12/2026"));
}

TEST_F(ProspettoTest, DatesEmptyTheGridWhenEnteredAndFollowEachOtherWhenLeft)
{
    m_form->Button2Click();
    ASSERT_TRUE(m_form->Query1->Active());
    // The enter and exit handlers are called directly, so this test needs neither an active window
    // nor real focus.
    m_form->MaskEdit1Enter();
    EXPECT_FALSE(m_form->Query1->Active());

    m_form->MaskEdit1->setText(QStringLiteral("20/03/2026"));
    m_form->MaskEdit2->setText(QStringLiteral("10/03/2026"));
    // Leaving the first date moves the second up when the period would be reversed: 20/03 is after
    // 10/03, so both become 20/03. Leaving the second date does the opposite, and 05/03 pulls the
    // first one back.
    m_form->MaskEdit1Exit();
    EXPECT_EQ(m_form->MaskEdit2->text(), QStringLiteral("20/03/2026"));
    m_form->MaskEdit2->setText(QStringLiteral("05/03/2026"));
    m_form->MaskEdit2Exit();
    EXPECT_EQ(m_form->MaskEdit1->text(), QStringLiteral("05/03/2026"));

    m_form->MaskEdit2->setText(QStringLiteral("32/03/2026"));
    // The script must exist before the click, as it collects the message box the bad date raises.
    ui::DialogScript script;
    m_form->Button2->click();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'32/03/2026' non è una data valida")});
    // The query was closed by MaskEdit1Enter above, so this shows that the refused date did not
    // open it again.
    EXPECT_FALSE(m_form->Query1->Active());
}

TEST_F(ProspettoTest, BothDatesAreTodayWhenShown)
{
    // A second window is needed because SetUp has already overwritten the dates of m_form.
    auto *form = new TFProspetto(nullptr);
    form->show();
    EXPECT_EQ(form->MaskEdit1->text(), FormatDate(QDate::currentDate()));
    EXPECT_EQ(form->MaskEdit2->text(), FormatDate(QDate::currentDate()));
    EXPECT_EQ(FProspetto, form);
    delete form;
    // Deleting the window clears the global pointer, although the fixture's own window has not
    // been deleted here.
    EXPECT_EQ(FProspetto, nullptr);
}

} // namespace
