// The monthly comparison: the rows it writes into STATMESE.DBF, their order in report 139 and the
// report's page text, and the window run over a selection.

#include "support/Archivio.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "masterdata/SListini.h"
#include "platform/db/Database.h"
#include "platform/io/DbfReader.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "warehouse/Confronta.h"
#include "warehouse/Warehouse.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

using warehouse::ArticoloConfronto;

// The tests here share this fixture: Vendita puts movements into the archive, and Righe reads back
// as text what a run wrote to its table. The table goes into m_cartella, a temporary folder
// removed with the fixture.
class ConfrontaTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
        // The window test opens report 139 by its number through app::OpenReport, so the warehouse
        // reports are registered before any test body runs. The USER_LOGO set above is the first
        // line of the page text expected there.
        warehouse::RegisterWarehouseReports();
    }
    // One number serves as protocollo, serieprima, numDoc and seriemag, and the movement hangs on
    // its document through serieprima. Calls within one test therefore need different numbers. The
    // quantity goes into confezione with colli left at its default.
    void Vendita(int numero, const QDate &data, double quantita, int articolo = 100,
                 const QString &causale = QStringLiteral("VEN"))
    {
        Registra(Doc{.protocollo = numero, .serieprima = numero, .numDoc = numero, .data = data});
        Registra(Mov{.seriemag = numero,
                     .serieprima = numero,
                     .codArt = articolo,
                     .idMag = causale,
                     .confezione = quantita});
    }
    // Each row becomes "article year department stock [twelve months] total", in the order
    // RigheStatMese returns them, so comparing the joined texts checks the order too. The doubles
    // print without trailing zeros: a January of 5 pieces gives "[5 0 0 0 0 0 0 0 0 0 0 0] 5".
    QStringList Righe(const QString &percorso)
    {
        QStringList righe;
        for (const QVariantMap &r : warehouse::RigheStatMese(percorso)) {
            QStringList mesi;
            for (int m = 1; m <= 12; ++m)
                mesi << QString::number(r.value(QStringLiteral("MESE_%1").arg(m)).toDouble());
            righe << QStringLiteral("%1 %2 %3 %4 [%5] %6")
                         .arg(r.value(QStringLiteral("ID_ART")).toString().trimmed())
                         .arg(r.value(QStringLiteral("ANNO")).toInt())
                         .arg(r.value(QStringLiteral("ID_REP")).toString().trimmed())
                         .arg(r.value(QStringLiteral("GIACENZA")).toDouble())
                         .arg(mesi.join(QLatin1Char(' ')))
                         .arg(r.value(QStringLiteral("TOTALE")).toDouble());
        }
        return righe;
    }
    QTemporaryDir m_cartella;
};

// Sales outside the two years stay out of the months but still lower the stock: A100 sells
// 9+2+3+4+6 = 24 against 10 bought, hence -14 on both its rows. A101 comes before A100 despite its
// higher code, in line with DAD before VIT in the selection, and 2026 comes before 2025.
TEST_F(ConfrontaTest, TwoYearsOfMonthlySalesPerArticle)
{
    Vendita(1, QDate(2024, 12, 5), 9); // before the two years
    Vendita(2, QDate(2025, 1, 10), 2); // January of the year before
    Vendita(3, QDate(2025, 1, 20), 3);
    Vendita(4, QDate(2026, 12, 1), 4); // December of the year
    Vendita(5, QDate(2027, 2, 1), 6);  // after the year
    Vendita(6, QDate(2026, 5, 1), 1, 101);
    Vendita(7, QDate(2026, 6, 1), 10, 100, QStringLiteral("ACQ")); // a purchase: no sale
    const QString percorso = m_cartella.filePath(QStringLiteral("STATMESE.DBF"));
    // Article 103 has no sales and 999 does not exist. Neither gets a row, and neither stops the
    // run.
    const QList<ArticoloConfronto> articoli{
        {100, QStringLiteral("A100"), QStringLiteral("FER"), QStringLiteral("VIT")},
        {101, QStringLiteral("A101"), QStringLiteral("FER"), QStringLiteral("DAD")},
        {103, QStringLiteral("A103"), QStringLiteral("SPE"), QString()},
        {999, QStringLiteral("X"), QString(), QString()}}; // gone
    QList<int> visti;
    // The result counts the rows written, not the articles: two years for A100 and one for A101,
    // which sold nothing in 2025.
    EXPECT_EQ(warehouse::ConfrontoMensile(*m_dati->Database2, articoli, 2026, percorso,
                                          [&](int posizione, int) { visti << posizione; }),
              3);
    // The progress callback counts from 1 and also runs for the articles that end up without a
    // row.
    EXPECT_EQ(visti, (QList<int>{1, 2, 3, 4}));
    // Stock at the run: 10 bought, 24 sold in all.
    EXPECT_EQ(Righe(percorso).join(QLatin1Char('|')).toStdString(),
              (QStringList{
                   QStringLiteral("A101 2026 FER -1 [0 0 0 0 1 0 0 0 0 0 0 0] 1"),
                   QStringLiteral("A100 2026 FER -14 [0 0 0 0 0 0 0 0 0 0 0 4] 4"),
                   QStringLiteral("A100 2025 FER -14 [5 0 0 0 0 0 0 0 0 0 0 0] 5"),
               })
                  .join(QLatin1Char('|'))
                  .toStdString());

    // A new run empties the table first.
    EXPECT_EQ(warehouse::ConfrontoMensile(*m_dati->Database2, {articoli.at(2)}, 2026, percorso), 0);
    // Article 103 sold nothing, so an empty table here proves that the three rows of the first run
    // are gone.
    EXPECT_TRUE(Righe(percorso).isEmpty());
}

TEST_F(ConfrontaTest, WindowPrintsTheComparisonOfTheSelection)
{
    Exec(QStringLiteral(
        "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva 22%')"));
    Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')"));
    Exec(QStringLiteral("INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')"));
    Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 1 WHERE COD_REP = 1"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, COD_IMB = 1"));
    // The window proposes the current year, so the sales are dated relative to today. A fixed year
    // would drop out of the comparison as time passes.
    const int anno = QDate::currentDate().year();
    Vendita(1, QDate(anno, 3, 10), 12);
    Vendita(2, QDate(anno - 1, 3, 10), 7);

    // Both modal windows are scripted before the form is shown, in the order they will appear: the
    // article selection first, then the print dialog.
    ui::ModalDriver driver;
    driver.Expect<TSListini>(
        [](TSListini &selezione) { QTest::mouseClick(selezione.Button1, Qt::LeftButton); });
    QString stampato;
    driver.Expect<TQRDialog>([&](TQRDialog &manager) {
        // The report is built and exported while the print dialog is still open, with the dialog
        // as its owner. The handler then leaves through reject.
        app::ReportContext contesto;
        contesto.owner = &manager;
        const app::ReportJob job = app::OpenReport(139, contesto);
        ASSERT_NE(job.report, nullptr);
        QTemporaryDir cartella;
        const QString pdf = cartella.filePath(QStringLiteral("139.pdf"));
        rep::ExportPdf(rep::Prepare(*job.report), pdf);
        QProcess pdftotext;
        // The -layout option keeps the cells of a table row on one text line, and "-" sends the
        // text to standard output. The pdftotext program must be installed for this test.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        pdftotext.waitForFinished(30000);
        QStringList righe;
        // Blank lines are dropped and runs of spaces collapsed, so column widths do not matter.
        // Months without sales print nothing: "12 12" after the year is March and the total.
        for (const QString &riga :
             QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (!riga.simplified().isEmpty()) righe << riga.simplified();
        stampato = righe.join(QLatin1Char('\n'));
        manager.reject();
    });
    TFConfronta form(nullptr);
    form.show();
    // The selection opens after the show event, so the events must be processed before the label
    // can hold the number of articles chosen.
    QApplication::processEvents();
    EXPECT_EQ(form.SpinEdit1->value(), anno);
    EXPECT_EQ(form.Label4->text(), QStringLiteral("0/2"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Nothing pending means that both scripted windows really appeared. Without this check an
    // unopened print dialog would show up just as an empty page text.
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_EQ(form.Label4->text(), QStringLiteral("2/2"));

    // The page carries the day of the run at its foot. The stock of -19 is the two sales, 12+7,
    // with no purchase against them.
    const QDate oggi = QDate::currentDate();
    EXPECT_EQ(stampato.toStdString(),
              QStringLiteral("Ferramenta Rossi\n"
                             "Confronto Vendite Mensili\n"
                             "Codice Descrizione Prodotto\n"
                             "A100 Vite Giacenza -19\n"
                             "Anno GEN FEB MAR APR MAG GIU LUG AGO SET OTT NOV DIC TOTALI\n"
                             "%1 12 12\n"
                             "%2 7 7\n"
                             "%3 Pagina 1")
                  .arg(anno)
                  .arg(anno - 1)
                  .arg(oggi.toString(QStringLiteral("dd/MM/yyyy")))
                  .toStdString());
}

} // namespace
} // namespace test
