// The article windows the searches open on their current row: the purchase guide from
// "Ricerca Magazzino" (Ctrl+C) and the article information from "Ricerca Documenti" (F12).

#include "support/Archivio.h"

#include "platform/db/Database.h"

#include "app/ApertureArticolo.h"
#include "app/Session.h"
#include "orders/Look.h"
#include "orders/Orders.h"
#include "orders/RicDocFat.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "warehouse/Info.h"
#include "warehouse/Magazzino.h"
#include "warehouse/Warehouse.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Checks that a key pressed in a search grid opens the right article window for the current row.
// SetUp registers the forms of both modules and seeds one document with a single line of article
// 101, so each search has one row to find. Each test runs the search, sends the key to the grid
// and lets a ui::ModalDriver read and close the window that appears. TearDown empties the two
// static opening hooks, so nothing carries over to other tests.
class ApertureArticoloTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        warehouse::RegisterWarehouseForms();
        orders::RegisterOrdersForms();
        Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 1, .totale = 100});
        // The line's free text differs from the article's own name, "Dado", so the tests can tell
        // which one a window shows. The 3 packs are the quantity the purchase guide must receive.
        Registra(Mov{.seriemag = 1,
                     .serieprima = 11,
                     .codArt = 101,
                     .colli = 3,
                     .unitario = 10,
                     .rigoLibero = QStringLiteral("Dado zincato")});
        m_dati->Modelli->Refresh();
    }
    void TearDown() override
    {
        app::ApertureArticolo::InfoArticolo = {};
        app::ApertureArticolo::Confronta = {};
        ArchivioTest::TearDown();
    }
};

TEST_F(ApertureArticoloTest, CtrlCInTheStockSearchOpensThePurchaseGuideOfTheRow)
{
    auto *form = new TRMagazzino(nullptr);
    form->show();
    // Key and mouse events are sent only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_TRUE(form->Confronta1->isEnabled());
    {
        // Every movement: the question of a search without a selection, answered Yes.
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }
    ASSERT_TRUE(form->DBGrid1->isVisible());
    ASSERT_EQ(form->Query1->RecordCount(), 1);

    QString codice, descrizione;
    // A start value of -1 cannot be mistaken for a quantity taken from the row.
    double quantita = -1;
    {
        ui::ModalDriver driver;
        // The values are copied while the window is open. Closing it ends the modal loop, which
        // lets the key click below return.
        driver.Expect<orders::TFLook>([&](orders::TFLook &guida) {
            codice = guida.Label1->text();
            descrizione = guida.Label2->text();
            quantita = guida.QuantitaRichiesta;
            guida.close();
        });
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("orders::TFLook")});
    }
    EXPECT_EQ(codice, QStringLiteral("A101"));
    EXPECT_EQ(descrizione, QStringLiteral("Dado"));
    EXPECT_DOUBLE_EQ(quantita, 3);

    // A profile kept out of the warehouse gets nothing.
    app::CurrentSession().flags.bloccoMag = true;
    {
        // The flag is set with the search already open, so it has to be honoured at the key press
        // and not just when the form is built.
        ui::ModalDriver driver;
        QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(driver.ShownForms().isEmpty());
    }
}

TEST_F(ApertureArticoloTest, F12InTheDocumentSearchOpensTheArticleInformationOfTheLine)
{
    auto *form = new TRicDoc(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    // Query2 holds the lines of the document Query1 stands on, here the single seeded one.
    form->Query1->First();
    ASSERT_EQ(form->Query2->RecordCount(), 1);
    ASSERT_TRUE(form->Info1->isEnabled());

    int codArt = 0;
    QString titolo;
    {
        ui::ModalDriver driver;
        driver.Expect<TFInfo>([&](TFInfo &info) {
            codArt = info.CodArt;
            titolo = info.windowTitle();
            info.close();
        });
        // The key goes to the grid of lines, not to the grid of documents.
        form->DBGrid2->setFocus();
        QTest::keyClick(form->DBGrid2, Qt::Key_F12);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFInfo")});
    }
    EXPECT_EQ(codArt, 101);
    EXPECT_EQ(titolo, QStringLiteral("Dado zincato")); // the line's own text
}

} // namespace
} // namespace test
