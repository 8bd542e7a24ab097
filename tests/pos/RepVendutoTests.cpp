// Report 95 printed from "Selezione Movimenti Vendita" after a period run: the period, causale
// and point of sale lines, the figures, the department and family summaries, the best sellers
// cut at "Articoli" and the articles below cost.

#include "support/Archivio.h"
#include "support/Pdf.h"
#include "support/ReportPreview.h"

#include "app/Session.h"
#include "platform/db/Database.h"
#include "platform/report/Engine.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Programmi.h"
#include "pos/RepVendite.h"
#include "pos/RepVenduto.h"
#include "printing/RDialog.h"
#include "warehouse/Selezione.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Drives the selection form as a user would and reads the printed report back as text, so what is
// checked is the output and not intermediate values. The sales test records one purchase and two
// sales, types the period, computes, prints to PDF and compares lines whose figures can be worked
// out by hand. It then prints the best sellers report again on its own, with a lower limit put in
// through a replaced data source. The last test covers the parsing of amounts shown in labels,
// without database or forms.
class RepVendutoTest : public ArchivioTest {
protected:
    // The one number n keys both the document and its movement, which is what ties them together,
    // so each call in a test needs a different n. Number 1 is taken by the purchase below, so the
    // sales start at 2.
    void Vendita(int n, const QDate &data, int codArt, double quantita, double prezzo)
    {
        Registra(Doc{.protocollo = n, .serieprima = n, .numDoc = n, .data = data});
        Registra(Mov{
            .seriemag = n, .serieprima = n, .codArt = codArt, .confezione = quantita, .unitario = prezzo});
    }
};

TEST_F(RepVendutoTest, PrintsThePeriodItsFiguresAndTheListsCutAtTheArticlesAsked)
{
    // Sold in March: 100 for 1.200 (bought at 4, so costed), 101 for 30 with no cost at all.
    Registra(Doc{.protocollo = 1,
                 .serieprima = 1,
                 .soggetto = QStringLiteral("Fornitori"),
                 .codSub = 20,
                 .numDoc = 1,
                 .data = QDate(2026, 2, 1)});
    // The 200 pieces bought at 4 cover the 120 sold, and with a single purchase price each piece
    // sold costs 4 whichever lot it is taken from.
    Registra(Mov{.seriemag = 1,
                 .serieprima = 1,
                 .codArt = 100,
                 .idMag = QStringLiteral("ACQ"),
                 .confezione = 200,
                 .unitario = 4});
    Vendita(2, QDate(2026, 3, 10), 100, 120, 10);
    Vendita(3, QDate(2026, 3, 11), 101, 3, 10);
    // The family summary is expected to show this text as its row name, so it has to be in place
    // before the form computes.
    Exec(QStringLiteral("UPDATE REPARTI SET SOTTOREPARTO = 'Minuteria' WHERE COD_REP = 1"));
    app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
    Profile(QStringLiteral("CostoFIFO"), true);
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
    pos::RegisterPosForms();

    ui::DialogScript nessunMessaggio;
    QWidget owner;
    owner.show();
    // The form is a child of owner, so an assertion that leaves the test early still frees it.
    auto *form = new TFSelezione(&owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The click lands near the left edge, on the indicator, because a radio button wider than its
    // text ignores clicks on the empty part.
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(6, form->RadioButton2->height() / 2));
    for (auto [campo, data] :
         {std::pair{form->MaskEdit1, "01032026"}, std::pair{form->MaskEdit2, "31032026"}}) {
        // Home puts the cursor on the first position of the mask, so the eight digits fill day,
        // month and year in order.
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Home);
        QTest::keyClicks(campo, QLatin1String(data));
    }
    // One article only in the best sellers.
    form->SpinEdit1->setFocus();
    // With the old value selected, the typed 10 replaces it instead of being added to its digits.
    form->SpinEdit1->selectAll();
    QTest::keyClicks(form->SpinEdit1, QStringLiteral("10"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_TRUE(form->Button2->isEnabled());
    // 120 pieces at 10 plus 3 at 10 give 1.200 + 30 = 1.230.
    EXPECT_EQ(form->Label10->text(), QStringLiteral("1.230,00"));

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("95.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        QStringList stampati;
        ui::ModalDriver driver;
        // The handler is set before the click because the print dialog is modal: the click returns
        // after the dialog has closed, and by then stampati must be filled.
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            stampati = ReportFormsOf(d);
            StampaSuPdf(d);
        });
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        // Nothing pending means the dialog really opened and the handler ran.
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, (QStringList{QStringLiteral("TRepSGen"), QStringLiteral("TRepVRep"),
                                         QStringLiteral("TRepVFam"), QStringLiteral("TRepVArt"),
                                         QStringLiteral("TRepVCos")}));
    }
    const QString testo = TestoPdf(pdf);
    // The 120 costed pieces cost 480, so the margin is 720 and the markup 720 / 480 = 150%.
    // Article 101 adds 30 to the sales and nothing to the margin, which is why the count of costed
    // articles is 1 while the summaries count 2.
    for (const QString &atteso : {
             QStringLiteral("Rapporto Periodico Vendite dal 01/03/2026 al 31/03/2026"),
             QStringLiteral("Divisa: EUR"),
             QStringLiteral("Causale di Magazzino : Tutte"),
             QStringLiteral("P.d.V.: Tutti"),
             QStringLiteral("Periodo: Dal 01/03/2026 al 31/03/2026"),
             QStringLiteral("Importo venduto 1.230,00"),
             QStringLiteral("Totale ricavi 720,00"), // 1.200 less 120 at 4
             QStringLiteral("Referenze con costo registrato 1"),
             QStringLiteral("% Ricarica 150,00"),
             QStringLiteral("Riepilogo Reparti"),
             QStringLiteral("Ferramenta 100,00 1.230,00 720,00 150,00 2"),
             QStringLiteral("Riepilogo Famiglie"),
             QStringLiteral("Minuteria 100,00 1.230,00 720,00 150,00 2"),
             QString::fromUtf8("Referenze più vendute"),
             QStringLiteral("Referenze sotto costo"),
         })
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    // Ten articles asked, two sold: both listed among the best sellers; only 101, without a
    // cost, is below cost.
    const qsizetype piuVendute = testo.indexOf(QString::fromUtf8("Referenze più vendute"));
    const qsizetype sottoCosto = testo.indexOf(QStringLiteral("Referenze sotto costo"));
    // If the second heading were missing or came first, mid would get a negative length and return
    // the whole rest of the text, so the test stops here.
    ASSERT_GT(sottoCosto, piuVendute);
    const QString migliori = testo.mid(piuVendute, sottoCosto - piuVendute);
    // The share is 1.200 / 1.230 = 97,56%, followed by the margin and the markup.
    EXPECT_TRUE(migliori.contains(QStringLiteral("1 A100 120 1.200,00 97,56 720,00 150,00 Vite")))
        << migliori.toStdString();
    EXPECT_TRUE(migliori.contains(QStringLiteral("2 A101"))) << migliori.toStdString();
    const QString sotto = testo.mid(sottoCosto);
    // The share is 30 / 1.230 = 2,44%. Margin and markup print as zero because no cost is
    // recorded.
    EXPECT_TRUE(sotto.contains(QStringLiteral("1 A101 3 30,00 2,44 0,00 0,00 Dado"))) << sotto.toStdString();
    EXPECT_FALSE(sotto.contains(QStringLiteral("A100"))) << sotto.toStdString();

    // The best sellers print the rows numbered below the source's limit: with 2, one row.
    const auto selezione = pos::FontiRiepilogo::Selezione;
    // The lambda holds its own copy of the previous source. Calling the static member from inside
    // would make it call itself without end.
    pos::FontiRiepilogo::Selezione = [selezione] {
        pos::FonteRiepilogo fonte = selezione();
        fonte.limiteReferenze = 2;
        return fonte;
    };
    app::ReportContext contesto;
    contesto.owner = &owner;
    contesto.codiceReport = 95;
    TRepVArt prime(&owner, contesto);
    const QString righe = TestoStampato(rep::Prepare(prime.QuickRep1));
    // The source is shared by the whole process, so it is put back before the checks and later
    // tests get the normal limit.
    pos::FontiRiepilogo::Selezione = selezione;
    EXPECT_TRUE(righe.contains(QStringLiteral("1 A100"))) << righe.toStdString();
    EXPECT_FALSE(righe.contains(QStringLiteral("A101"))) << righe.toStdString();
    form->close();
}

TEST(FiguraEtichetta, ReadsTheShownAmountWithoutThousandsDots)
{
    // Dots group the thousands and are dropped, while the comma marks the decimals.
    EXPECT_DOUBLE_EQ(pos::FiguraEtichetta(QStringLiteral("1.234.567,89")), 1234567.89);
    EXPECT_DOUBLE_EQ(pos::FiguraEtichetta(QStringLiteral("-12,50")), -12.5);
    EXPECT_DOUBLE_EQ(pos::FiguraEtichetta(QStringLiteral("")), 0);
}

} // namespace
} // namespace test
