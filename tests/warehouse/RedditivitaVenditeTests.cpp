// The sales profitability on a small company: what the sales of a period earned per article,
// free goods and returns, excluded departments, the search from the supplier or from the sales,
// the cost rule, and the form run as a user runs it up to report 145.

#include "support/Archivio.h"
#include "support/Pdf.h"
#include "support/ReportPreview.h"

#include "app/Commands.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "warehouse/RedditivitaVendite.h"
#include "warehouse/VenCli.h"
#include "warehouse/Warehouse.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

class RedditivitaVenditeTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, OMAGGIO) VALUES (1, '22', 22, 'N')"));
        Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, OMAGGIO) VALUES (2, 'OM', 22, 'S')"));
        Exec(QStringLiteral("UPDATE CODMAG SET STATISTICHE = 'S' WHERE ID_MAG = 'VEN'"));
        Exec(QStringLiteral(
            "INSERT INTO CODMAG (ID_MAG, DES_MAG, CAUSALE, MOLTIPLICATORE, STATISTICHE) VALUES "
            "('RES', 'Reso cliente', 'Vendita', 1, 'S')"));
    }
    void Riga(int n, const QDate &data, int codArt, double quantita, double prezzo,
              const QString &causale = QStringLiteral("VEN"), int iva = 1, int cliente = 10)
    {
        const bool acquisto = causale == QLatin1String("ACQ");
        Registra(Doc{.protocollo = n,
                     .serieprima = n,
                     .soggetto = acquisto ? QStringLiteral("Fornitori") : QStringLiteral("Clienti"),
                     .codSub = acquisto ? 20 : cliente,
                     .numDoc = n,
                     .data = data});
        Registra(Mov{.seriemag = n,
                     .serieprima = n,
                     .codArt = codArt,
                     .idMag = causale,
                     .confezione = quantita,
                     .unitario = prezzo});
        Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_IVA = ? WHERE SERIEMAG = ?"), {iva, n});
    }
    // March 2026: 100 bought from Verdi at 4 and sold 5 at 10, 2 returned; 101 given away as
    // free goods (3) and never bought; 102 (excluded department) sold.
    void Archivio()
    {
        Riga(1, QDate(2026, 2, 1), 100, 20, 4, QStringLiteral("ACQ"));
        Riga(2, QDate(2026, 3, 5), 100, 5, 10);
        Riga(3, QDate(2026, 3, 6), 100, 2, 10, QStringLiteral("RES"));
        Riga(4, QDate(2026, 3, 7), 101, 3, 6, QStringLiteral("VEN"), 2, 11);
        Riga(5, QDate(2026, 3, 8), 102, 1, 9);
    }
    warehouse::SceltaRedditivita Marzo()
    {
        warehouse::SceltaRedditivita scelta;
        scelta.inizio = QDate(2026, 3, 1);
        scelta.fine = QDate(2026, 3, 31);
        return scelta;
    }
    QStringList Righe()
    {
        QStringList righe;
        QSqlQuery q = m_dati->Database3->Run(
            QStringLiteral("SELECT ID_ART, QUANTITA, VALORE, COSTO, REPARTO FROM Reddito ORDER BY ID_ART"));
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                campi << q.value(i).toString();
            righe << campi.join(QLatin1Char(' '));
        }
        return righe;
    }
};

TEST_F(RedditivitaVenditeTest, RevenueAndCostPerArticleWithReturnsFreeGoodsAndExcludedDepartments)
{
    Archivio();
    EXPECT_EQ(warehouse::CalcolaRedditivita(*m_dati, Marzo()), 2);
    // 100: 5 sold less 2 back, 30 of revenue, at the purchase cost of 4; 101: free goods have
    // no revenue and, never bought nor listed, no cost.
    EXPECT_EQ(Righe(), (QStringList{QStringLiteral("A100 3 30 12 Ferramenta"),
                                    QStringLiteral("A101 3 0 0 Ferramenta")}));

    // One customer only.
    warehouse::SceltaRedditivita cliente = Marzo();
    cliente.cliente = 11;
    warehouse::CalcolaRedditivita(*m_dati, cliente);
    EXPECT_EQ(Righe(), (QStringList{QStringLiteral("A101 3 0 0 Ferramenta")}));
}

TEST_F(RedditivitaVenditeTest, SupplierSearchKeepsItsArticlesWhicheverWayItStarts)
{
    Archivio();
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TRANSFER) VALUES (7, 100, 21, "
        "'X-100', 'S')"));
    const struct {
        bool inverti, transfer;
        int cliente;
        QStringList attese;
    } casi[] = {
        {false, false, 0, {QStringLiteral("A100 3 30 12 Ferramenta")}}, // from the supplier
        {true, false, 0, {QStringLiteral("A100 3 30 12 Ferramenta")}},  // from the sales
        // In transfer only through another supplier: left out, but only searching from the supplier.
        {false, true, 0, {}},
        {true, true, 0, {QStringLiteral("A100 3 30 12 Ferramenta")}},
        {false, true, 10, {QStringLiteral("A100 3 30 12 Ferramenta")}}, // a customer: from the sales
    };
    for (const auto &caso : casi) {
        warehouse::SceltaRedditivita scelta = Marzo();
        scelta.fornitore = 20;
        scelta.invertiPriorita = caso.inverti;
        scelta.transferSoloFornitore = caso.transfer;
        scelta.cliente = caso.cliente;
        warehouse::CalcolaRedditivita(*m_dati, scelta);
        EXPECT_EQ(Righe(), caso.attese) << caso.inverti << caso.transfer << caso.cliente;
    }
}

// With a customer, the accurate costing values each sale at the cost of its own day; without it,
// the whole quantity takes the cost at the period's end.
TEST_F(RedditivitaVenditeTest, AccurateCostingValuesEachSaleAtItsDay)
{
    Archivio();
    Riga(6, QDate(2026, 3, 20), 100, 10, 6, QStringLiteral("ACQ")); // after the sales, dearer
    warehouse::SceltaRedditivita scelta = Marzo();
    scelta.cliente = 10;
    warehouse::CalcolaRedditivita(*m_dati, scelta);
    EXPECT_EQ(Righe(), (QStringList{QStringLiteral("A100 3 30 18 Ferramenta")}));
    scelta.calcoloAccurato = true;
    warehouse::CalcolaRedditivita(*m_dati, scelta);
    EXPECT_EQ(Righe(), (QStringList{QStringLiteral("A100 3 30 12 Ferramenta")}));
}

TEST_F(RedditivitaVenditeTest, UnitCostTakesPurchasesLastPurchaseOrList)
{
    Archivio();
    Exec(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE) VALUES "
                       "(8, 101, 20, 'L-101', '<Standard>', 2.5)"));
    db::Database &main = *m_dati->Database2;
    EXPECT_DOUBLE_EQ(warehouse::CostoUnitario(main, 100, QDate(2026, 3, 31), 3), 4);
    EXPECT_DOUBLE_EQ(warehouse::CostoUnitario(main, 101, QDate(2026, 3, 31), 3), 2.5);
    // Before the purchase: nothing bought yet, and no list either.
    EXPECT_DOUBLE_EQ(warehouse::CostoUnitario(main, 100, QDate(2026, 1, 31), 3), 0);
    EXPECT_DOUBLE_EQ(warehouse::OneriDiversi(main, Marzo()), 0);
}

// "Redditività Vendite" from the main window: the period typed, "Valorizza"-free defaults,
// "&Continua", report 145 printed to PDF; the form stays open for another run.
TEST_F(RedditivitaVenditeTest, FormRunsThePeriodAndPrintsTheAnalyticReport)
{
    Archivio();
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    ui::DialogScript nessunMessaggio;
    const app::FormCommand *comando = app::CommandRegistry::Instance().Find(app::Command::RedditivitaVendite);
    ASSERT_NE(comando, nullptr);
    ASSERT_TRUE(comando->available());
    QWidget owner;
    owner.show();
    auto *form = qobject_cast<TVClienti *>(comando->create(&owner));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    for (auto [campo, data] :
         {std::pair{form->MaskEdit1, "01032026"}, std::pair{form->MaskEdit2, "31032026"}}) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Home);
        QTest::keyClicks(campo, QLatin1String(data));
    }
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("145.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        QStringList stampati;
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            stampati = ReportFormsOf(d);
            StampaSuPdf(d);
        });
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, QStringList{QStringLiteral("TRepVCli")});
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Label8->text(), QStringLiteral("Pronto."));
    EXPECT_EQ(Righe().size(), 2);
    const QString testo = TestoPdf(pdf);
    for (const QString &atteso :
         {QString::fromUtf8("Redditività Vendite"), QStringLiteral("Dal 01/03/2026 al 31/03/2026"),
          QStringLiteral("A100 Vite 30,00 3,00 10,00 18,00 150,00 3,00"),
          QStringLiteral("A101 Dado 0,00 3,00 0,00 0,00 100,00 3,00"),
          QStringLiteral("Totali 30,00 18,00 150,00")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();

    // Run again with the summary by department and sub-family: report 146.
    form->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(form->CheckBox2, Qt::LeftButton, {}, QPoint(6, form->CheckBox2->height() / 2));
    ASSERT_TRUE(form->CheckBox2->isChecked());
    const QString sintetica = cartella.filePath(QStringLiteral("146.pdf"));
    {
        ui::DialogScript script;
        script.Type(sintetica);
        QStringList stampati;
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            stampati = ReportFormsOf(d);
            StampaSuPdf(d);
        });
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, QStringList{QStringLiteral("TRepSCli")});
    }
    const QString reparti = TestoPdf(sintetica);
    for (const QString &atteso :
         {QStringLiteral("Sub-Famiglia"), QStringLiteral("Ferramenta 30,00 18,00 150,00 100,00"),
          QStringLiteral("Totale Ferramenta 30,00 18,00 150,00 100,00"),
          QStringLiteral("Totali 30,00 18,00 150,00 100,00")})
        EXPECT_TRUE(reparti.contains(atteso)) << atteso.toStdString() << "\n" << reparti.toStdString();
    form->close();
}

// "Calcola oneri diversi" with a customer chosen: the charges of the expense departments in the
// customer's documents of the period, then the margin net of them.
TEST_F(RedditivitaVenditeTest, OtherChargesOfTheCustomerComeOffTheNetProfitability)
{
    Archivio();
    Riga(6, QDate(2026, 3, 10), 103, 1, 5); // transport charged to Bianchi
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_REP = 3 WHERE SERIEMAG = 6"));
    Riga(7, QDate(2026, 4, 2), 103, 1, 7); // after the period
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_REP = 3 WHERE SERIEMAG = 7"));
    warehouse::RegisterWarehouseReports();
    warehouse::RegisterWarehouseForms();
    QWidget owner;
    owner.show();
    auto *form = qobject_cast<TVClienti *>(
        app::CommandRegistry::Instance().Find(app::Command::RedditivitaVendite)->create(&owner));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    for (auto [campo, data] :
         {std::pair{form->MaskEdit1, "01032026"}, std::pair{form->MaskEdit2, "31032026"}}) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Home);
        QTest::keyClicks(campo, QLatin1String(data));
    }
    form->DBLookupComboBox1->SetKeyValue(10);
    form->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(form->CheckBox4, Qt::LeftButton, {}, QPoint(6, form->CheckBox4->height() / 2));
    ASSERT_TRUE(form->CheckBox4->isChecked());
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("145.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>(StampaSuPdf);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
    }
    const QString testo = TestoPdf(pdf);
    for (const QString &atteso :
         {// the charge is also a sale of its own: 35 earned on a cost of 12
          QStringLiteral("Totali 35,00 23,00 191,67"), QStringLiteral("Oneri diversi 5,00"),
          // 23 less the 5 of charges, and 18 over the cost of 12
          QString::fromUtf8("Redditività Netta 18,00 150,00")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    form->close();
}

} // namespace
} // namespace test
