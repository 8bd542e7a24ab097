// The purchase guide: supplier rows with their net final price, offers, past purchases and the
// quantity an order request proposes.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "orders/GuidaDati.h"
#include "orders/Look.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

TEST(Guida, OffersQuantitiesAndCosts)
{
    // There is no fixture here: these functions take plain values and today's date is passed in as
    // oggi, so the fixed day gives the same results whenever the test runs.
    const QDate oggi(2026, 3, 9);
    // The end date counts as a whole day: midnight at its start is still valid on that day, the
    // day before is not, and a null date means no offer.
    EXPECT_TRUE(orders::OffertaValida(QDateTime(oggi, QTime(0, 0)), oggi)) << "an offer ending today";
    EXPECT_FALSE(orders::OffertaValida(QDateTime(oggi.addDays(-1), QTime(0, 0)), oggi));
    EXPECT_FALSE(orders::OffertaValida(QVariant(), oggi));

    // With daFornitori true the larger of request and lot wins: 1 against a lot of 12 gives 12, 20
    // stays 20 and is not rounded up to 24, and a lot of zero leaves the request alone. With it
    // false, acquisto counts only when nothing was requested: 0 gives 7, 3 stays 3.
    const struct {
        bool daFornitori;
        double richiesta, lotto, acquisto, attesa;
    } quantita[] = {{true, 1, 12, 0, 12},
                    {true, 20, 12, 0, 20},
                    {true, 1, 0, 0, 1},
                    {false, 0, 0, 7, 7},
                    {false, 3, 0, 7, 3}};
    for (const auto &q : quantita)
        EXPECT_EQ(orders::QuantitaProposta(q.daFornitori, q.richiesta, q.lotto, q.acquisto), q.attesa)
            << q.daFornitori << ' ' << q.richiesta;

    // While the end date holds, the second price and the second pair of discounts are taken, 8
    // with 3 and 4, and the true flag adds the 22 per cent: 8 x 1.22 = 9.76. The discounts are
    // returned beside the cost, not taken off it.
    const orders::CostoCatalogo offerta =
        orders::Costo(10.0, 8.0, 1.0, 2.0, 3.0, 4.0, QDateTime(oggi, QTime(0, 0)), oggi, true, 22);
    EXPECT_DOUBLE_EQ(offerta.costo.toDouble(), 9.76);
    EXPECT_EQ(offerta.sc1.toDouble(), 3);
    // One day past the end date the first price and the first pair of discounts come back, and the
    // false flag leaves the 10 as it is although 22 is still passed.
    const orders::CostoCatalogo listino = orders::Costo(
        10.0, 8.0, 1.0, 2.0, 3.0, 4.0, QDateTime(oggi.addDays(-1), QTime(0, 0)), oggi, false, 22);
    EXPECT_EQ(listino.costo.toDouble(), 10);
    EXPECT_EQ(listino.sc2.toDouble(), 2);
    // Without an end date the first price applies, and here it is null: the cost stays null
    // instead of becoming 0 or falling back on the offer's 8.
    EXPECT_TRUE(orders::Costo(QVariant(), 8.0, 1, 2, 3, 4, QVariant(), oggi, true, 22).costo.isNull());

    EXPECT_EQ(orders::Medio(50, 0), 0);
    // The first argument wins when it holds a number, null falls through to the text, and 0 is the
    // result when neither can be read as a number.
    EXPECT_EQ(orders::DecimaliGuida(3, QStringLiteral("2")), 3);
    EXPECT_EQ(orders::DecimaliGuida(QVariant(), QStringLiteral("2")), 2);
    EXPECT_EQ(orders::DecimaliGuida(QStringLiteral("x"), QStringLiteral("y")), 0);
}

// Article 100 "Vite" from two suppliers: 20 at 10 less 10 % in lots of 12 (12 paid, none free),
// 21 in dollars at 10 with 2 free every 8.
class GuidaTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because Setting and Exec work on the archive it prepares.
        // Only supplier 21 and two price rows are added below; article 100 and supplier 20 are
        // expected to be there already.
        ArchivioTest::SetUp();
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        Exec(QStringLiteral(
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (21, 'F21', 'Blu Spa')"));
        // The end date is taken from the clock, so this row is on the last valid day of its offer
        // whenever the tests run.
        Exec(QStringLiteral(
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, PREZZOIE, SCONTO1, SCONTO2, "
                 "SCONTOSOLDIIE, LOTTOMIN, QNTOMAGGIO, DIVISA, DATAVAL) VALUES (500, 100, 20, 'V-100', 10, "
                 "10, 0, 0, 12, 0, 'EUR', ?)"),
             {QDateTime(QDate::currentDate(), QTime(0, 0))});
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, PREZZOIE, SCONTO1, SCONTO2, "
            "SCONTOSOLDIIE, LOTTOMIN, QNTOMAGGIO, DIVISA) VALUES (501, 100, 21, 'B-100', 12, 0, 0, "
            "0, 8, 2, 'USD')"));
        // The guide hands the chosen order to this hook. The replacement only records it, and
        // since the lambda holds this, TearDown has to clear it before the fixture goes away.
        orders::RichiestaGuida::Apri = [this](QWidget *, const orders::OrdineGuida &o, bool situazione) {
            m_ordini << o;
            m_situazione = situazione;
        };
    }
    void TearDown() override
    {
        orders::RichiestaGuida::Apri = {};
        ArchivioTest::TearDown();
    }
    // Filled by the hook while ApriGuida runs, so the tests read it after that call has returned.
    QList<orders::OrdineGuida> m_ordini;
    bool m_situazione = false;
};

TEST_F(GuidaTest, EnterOnTheCheapestSupplierOrdersItsMinimumLot)
{
    ui::ModalDriver driver;
    QStringList finiti, offerte;
    driver.Expect<orders::TFLook>([&](orders::TFLook &g) {
        ASSERT_TRUE(test::Activated(&g));
        for (g.Query1->First(); !g.Query1->Eof(); g.Query1->Next()) {
            finiti << g.Query1->FieldByName(QStringLiteral("FINITO")).AsString();
            offerte << g.Query1->FieldByName(QStringLiteral("Offerta")).AsString();
        }
        // The loop leaves the query past its last row and Enter orders the current one, so the
        // cursor goes back to supplier 20 first.
        g.Query1->First();
        g.DBGrid1->setFocus();
        QTest::keyClick(g.DBGrid1, Qt::Key_Return);
    });
    orders::ApriGuida(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"), 1, true);
    EXPECT_EQ(driver.Errors(), QStringList());
    // 10 less 10 %; 12 dollars at 0.8 over 10 pieces of which 8 paid.
    EXPECT_EQ(finiti, (QStringList{QStringLiteral("9"), QStringLiteral("7,68")}))
        << finiti.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(offerte, (QStringList{QStringLiteral("*"), QString()})) << "an offer ending today is valid";
    ASSERT_EQ(m_ordini.size(), 1);
    EXPECT_EQ(m_ordini[0].fornitore, 20);
    EXPECT_EQ(m_ordini[0].codAlt, 500);
    // The request of 1 is raised to the row's minimum lot of 12.
    EXPECT_EQ(m_ordini[0].quantita, 12);
    EXPECT_TRUE(m_situazione);
    EXPECT_TRUE(m_dati->Database2->InTransaction()) << "a fresh transaction is left to the opener";
}

// Enter in the weekly sales orders from the grid entered before them.
TEST_F(GuidaTest, EnterInTheWeeklySalesOrdersFromTheSupplierRows)
{
    ui::ModalDriver driver;
    driver.Expect<orders::TFLook>([&](orders::TFLook &g) {
        ASSERT_TRUE(test::Activated(&g));
        // Supplier 21 becomes current and its grid takes the focus before the click moves it away.
        // GrigliaAttiva has to stay 1 even with DBGrid4 focused, and Enter there still orders from
        // the supplier row.
        g.Query1->Next();
        g.DBGrid1->setFocus();
        QTest::mouseClick(g.DBGrid4->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(g.DBGrid4->hasFocus());
        EXPECT_EQ(g.GrigliaAttiva, 1);
        QTest::keyClick(g.DBGrid4, Qt::Key_Return);
    });
    orders::ApriGuida(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"), 1, true);
    EXPECT_EQ(driver.Errors(), QStringList());
    ASSERT_EQ(m_ordini.size(), 1);
    EXPECT_EQ(m_ordini[0].fornitore, 21);
    // The lot of 8 exceeds the 1 requested; the 2 free pieces are not added to the quantity.
    EXPECT_EQ(m_ordini[0].quantita, 8);
}

// The supplier rows' final price shows the decimals of the order model, or else the price
// decimals of the settings, as the past purchases' average does.
TEST_F(GuidaTest, TheFinalPriceShowsThePriceDecimals)
{
    Setting(QStringLiteral("DecimaliPrezzo"), QStringLiteral("2"));
    ui::ModalDriver driver;
    QStringList finiti;
    driver.Expect<orders::TFLook>([&](orders::TFLook &g) {
        ASSERT_TRUE(test::Activated(&g));
        // This reads the text the grid displays, not the query field: the field gives 9 where the
        // grid, with two decimals, gives 9,00. The column is found by its heading, so it may move.
        QAbstractItemModel *righe = g.DBGrid1->model();
        for (int colonna = 0; colonna < righe->columnCount(); ++colonna)
            if (righe->headerData(colonna, Qt::Horizontal).toString() == QStringLiteral("Finito Iva E."))
                for (int riga = 0; riga < righe->rowCount(); ++riga)
                    finiti << righe->index(riga, colonna).data().toString();
        // Nothing is ordered here, so the button has to close the window for ApriGuida to return.
        QTest::mouseClick(g.Esci, Qt::LeftButton);
    });
    orders::ApriGuida(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"), 1, true);
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_EQ(finiti, (QStringList{QStringLiteral("9,00"), QStringLiteral("7,68")}))
        << finiti.join(QLatin1Char('|')).toStdString();
}

// Sales of 10 and 12 pieces in two weeks of March: the weekly sales grid shows each week's
// quantity, and every column of it stands whole in the grid's view (a quantity, set to the right
// in a column cut at the grid's edge, would show its first digit only).
TEST_F(GuidaTest, WeeklySalesShowEachWeeksQuantity)
{
    // The serieprima value ties each movement to its document, which supplies the date; the
    // quantity is colli times confezione, 1 x 10 and 2 x 6.
    Registra(Doc{.protocollo = 1, .serieprima = 1, .data = QDate(2026, 3, 3)});
    Registra(Mov{.seriemag = 1, .serieprima = 1, .colli = 1, .confezione = 10});
    Registra(Doc{.protocollo = 2, .serieprima = 2, .numDoc = 2, .data = QDate(2026, 3, 11)});
    Registra(Mov{.seriemag = 2, .serieprima = 2, .colli = 2, .confezione = 6});
    ui::ModalDriver driver;
    QStringList righe;
    driver.Expect<orders::TFLook>([&](orders::TFLook &g) {
        ASSERT_TRUE(test::Activated(&g));
        QAbstractItemModel *vendite = g.DBGrid4->model();
        for (int riga = 0; riga < vendite->rowCount(); ++riga) {
            QStringList celle;
            for (int colonna = 0; colonna < vendite->columnCount(); ++colonna)
                celle << vendite->index(riga, colonna).data().toString();
            righe << celle.join(QLatin1Char(' '));
        }
        // Row 0 is enough because a column is equally wide in every row, but it must exist: an
        // invalid index has an empty rectangle and would pass. The comparison of righe below makes
        // sure of the rows.
        for (int colonna = 0; colonna < vendite->columnCount(); ++colonna)
            EXPECT_LE(g.DBGrid4->visualRect(vendite->index(0, colonna)).right(),
                      g.DBGrid4->viewport()->width())
                << vendite->headerData(colonna, Qt::Horizontal).toString().toStdString();
        QTest::mouseClick(g.Esci, Qt::LeftButton);
    });
    orders::ApriGuida(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"), 1, true);
    EXPECT_EQ(driver.Errors(), QStringList());
    // The latest week comes first. These week numbers are one lower than the ISO ones, where 11
    // March 2026 falls in week 11 and 3 March in week 10.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("2026 10 12"), QStringLiteral("2026 9 10")}))
        << righe.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace test
