// Report 53: the carrier collections window's list as it shows it, with its controls' texts and
// its total in the total's colour.
#include "PrimanotaFixture.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "bookkeeping/RVettori.h"
#include "bookkeeping/RepVet.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Elements.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "support/LayoutCheck.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test {
namespace {

// Report 53 prints from an open TRVettori window. Apri does not pass that window on, so the tests
// prepare it through m_form, run Cerca and then open the report.
class RepVetTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        if (!app::IsRegistered(53)) bookkeeping::RegisterVettoriReports();
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        FatturaCliente(9000, 90000, 100, {100}, 900000);
        // Without a WHERE this touches all invoices, so it has to follow FatturaCliente, which
        // creates the one under test. VETTORE 20 is the key chosen in the window below.
        Exec(QStringLiteral("UPDATE FATTURE SET CODICE = 10, VETTORE = 20, TRASPORTOMEZZO = 'Vettore', "
                            "CONTRASSEGNO = 100, LETTERAVETTURA = 'LV778'"));
        Exec(QStringLiteral("UPDATE SCADENZE SET NOTE = 'Citofonare'"));
        m_form = new TRVettori(nullptr);
        m_form->show();
        m_form->MaskEdit1->setText(QStringLiteral("01/01/2026"));
        m_form->MaskEdit2->setText(QStringLiteral("31/12/2026"));
        // Choosing the carrier and dates does not count as a search: a test must call Cerca before
        // there is a list to print.
        m_form->DBLookupComboBox1->SetKeyValue(20);
    }
    void TearDown() override
    {
        // A test may have deleted the window already; the QPointer is then null and deleting it
        // does nothing.
        delete m_form;
        PrimanotaTest::TearDown();
    }

    app::ReportJob Apri()
    {
        app::ReportContext context;
        // The owner is a member, so it is still there while the test prepares and inspects the
        // job.
        context.owner = &m_owner;
        context.footerText = QStringLiteral("Piede di prova");
        return app::OpenReport(53, context);
    }

    // Becomes null by itself when the window is deleted, which TearDown relies on.
    QPointer<TRVettori> m_form;
    QObject m_owner;
};

TEST_F(RepVetTest, PrintsTheWindowsListWithItsTextsAndTotal)
{
    QTemporaryDir cartella;
    const QString logo = cartella.filePath(QStringLiteral("logo.png"));
    QImage immagine(20, 10, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    // The setting holds a path, so the image must be on disk before the report is opened.
    ASSERT_TRUE(immagine.save(logo));
    Setting(QStringLiteral("StampaLogo"), QStringLiteral("S"));
    Setting(QStringLiteral("Logo"), logo);
    // An odd width makes the rounding visible: half of 101 is 50.5 and must become 51 pixels,
    // while half of 40 is exactly 20.
    Setting(QStringLiteral("LogoLarghezza"), 101);
    Setting(QStringLiteral("LogoAltezza"), 40);
    m_form->Cerca();
    ASSERT_EQ(m_form->Query1->RecordCount(), 1);

    const app::ReportJob job = Apri();
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport prepared = rep::Prepare(*job.report);
    ASSERT_EQ(prepared.PageCount(), 1);
    const QString testo = rep::PageText(prepared.pages.front());
    const QString riga = m_form->DBLookupComboBox1->Text();
    // Tabs separate the columns in the page text, so these fragments also tie neighbouring columns
    // together. They are looked for one by one; their order on the page is not checked.
    const QStringList attesi = {
        QStringLiteral("Scadenze Incassi mezzo Vettore"),
        riga,
        QStringLiteral(" Dal 01/01/2026 al 31/12/2026 - Divisa ") + m_form->DBLookupComboBox2->Text(),
        QStringLiteral(
            "Scadenza\tImporto\tTipo Documento\tNumero\tData\tCliente\tLettera Vett.\tAnnotazioni"),
        QStringLiteral("LV778\tCitofonare"),
        QStringLiteral("Totale\t100,00 D"),
        QStringLiteral("Piede di prova"),
        QStringLiteral("Pag.1")};
    for (const QString &atteso : attesi)
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    // The total in the window's colour; the logo at half its size, rounded to whole pixels.
    EXPECT_EQ(job.report->Get<rep::Label>(QStringLiteral("Totale")).GetFont().color,
              QColor(m_form->Totale->styleSheet().mid(7)));
    auto &immagineLogo = job.report->Get<rep::Image>(QStringLiteral("Logo"));
    EXPECT_TRUE(immagineLogo.Visible());
    // Pixels become millimetres at 96 per inch: 51 gives about 13.49 and 20 about 5.29. A width of
    // 50 would give 13.23, well outside the tolerance.
    EXPECT_NEAR(immagineLogo.Width(), 51 * 25.4 / 96, 0.01);
    EXPECT_NEAR(immagineLogo.Height(), 20 * 25.4 / 96, 0.01);
}

TEST_F(RepVetTest, ALongNameAndALargeAmountPrintWholeInTheirColumns)
{
    // Long on purpose: it has to share the row with an amount in the millions without either being
    // cut or overlapping.
    const QString nome = QStringLiteral("Ferramenta Fratelli Bianchi di Mario Bianchi & C. S.n.c.");
    Exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = ? WHERE COD_CLI = 10"), {nome});
    Exec(QStringLiteral("UPDATE FATTURE SET CONTRASSEGNO = 1234567.89"));
    m_form->Cerca();
    ASSERT_EQ(m_form->Query1->RecordCount(), 1);
    const app::ReportJob job = Apri();
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport prepared = rep::Prepare(*job.report);
    EXPECT_EQ(LayoutFaults(prepared), QStringList());
    // The whole name followed at once by the tab and the next column's text shows that it was not
    // shortened.
    EXPECT_TRUE(rep::PageText(prepared.pages.front()).contains(nome + QStringLiteral("\tLV778")));
}

TEST_F(RepVetTest, NothingPrintsWithoutTheWindowsList)
{
    // The window is open with its dates and carrier set, but it has no list yet, and that alone
    // must be refused.
    EXPECT_THROW(Apri(), db::Error); // never searched
    // With the window gone the report must refuse as well, not reach for the deleted object.
    delete m_form;
    EXPECT_THROW(Apri(), db::Error);
}

} // namespace
} // namespace test
