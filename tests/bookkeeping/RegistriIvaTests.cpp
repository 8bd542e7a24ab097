// The VAT registers (110, 111, 112) and the register of customers or suppliers (158) through the
// print manager, against expected page texts.

#include "IvaFixture.h"

#include "app/ReportRegistry.h"
#include "bookkeeping/RepRegistri.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "printing/Imposta.h"
#include "printing/RDialog.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "support/TestPaths.h"
#include <gtest/gtest.h>

namespace {

// Every page's text under a "--- pagina N ---" line, the print date as "<oggi>".
QString DocumentText(const rep::PreparedReport &report)
{
    // Pages are indexed from 0 but labelled from 1, and a report without pages gives an empty
    // string. The date is replaced in the joined text, so one pass covers the whole document.
    QString text;
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    return text.replace(FormatDate(QDate::currentDate()), QStringLiteral("<oggi>"));
}

// A file that can't be opened yields a marker with its name, so the comparison fails and says
// which file is wanted instead of matching an empty document.
QString Expected(const QString &name)
{
    QFile in(test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt"));
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("<manca %1>").arg(name);
    return QString::fromUtf8(in.readAll());
}

// Compares with data/<name>.txt; V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    // In update mode the text is written and the method returns without comparing, so such a run
    // proves nothing about the report. The ASSERT leaves this helper only, not the test that
    // called it.
    const QString actual = DocumentText(report);
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    EXPECT_EQ(actual.toStdString(), Expected(name).toStdString()) << qPrintable(name);
}

// Holds the two dialogs a report draws on: m_imposta with the period, year and choices, and
// m_manager with the header and footer texts. Apri hands over only the manager's context, so
// whatever is set in m_imposta has to be set before calling it.
class RegistriIvaTest : public test::IvaTest {
protected:
    void SetUp() override
    {
        IvaTest::SetUp();
        // Registration can outlast a single test, so it is skipped when already done; code 110
        // stands for the whole group registered by this call.
        if (!app::IsRegistered(110)) bookkeeping::RegisterVatReports();
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ditta di prova"));
        m_imposta = std::make_unique<TFImposta>(nullptr);
        Periodo(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    }
    void TearDown() override
    {
        // Both dialogs go before the base fixture is taken down, the print manager ahead of the
        // settings dialog it was opened after.
        m_manager.reset();
        m_imposta.reset();
        IvaTest::TearDown();
    }
    // Takes texts, not dates, so that tests can also pass a blank "//" or an impossible day such
    // as 31/02/2026.
    void Periodo(const QString &dal, const QString &al)
    {
        m_imposta->MaskEdit1->setText(dal);
        m_imposta->MaskEdit2->setText(al);
    }
    app::ReportJob Apri(int code)
    {
        // The manager is kept in a member because the job is prepared after this method has
        // returned. Another call replaces it.
        m_manager = std::make_unique<TQRDialog>(nullptr);
        m_manager->TestoTestata = QStringLiteral("Intestazione di prova");
        m_manager->TestoCoda = QStringLiteral("Piede di prova");
        return app::OpenReport(code, m_manager->Contesto());
    }
    QString Errore(int code)
    {
        // Gives the message of a refusal raised while opening, or an empty string if the report
        // opens. Nothing is prepared here, and exceptions of other types go through and fail the
        // test.
        try {
            Apri(code);
        } catch (const db::Error &error) {
            return error.Message();
        }
        return QString();
    }

    std::unique_ptr<TFImposta> m_imposta;
    std::unique_ptr<TQRDialog> m_manager;
};

TEST_F(RegistriIvaTest, RegistersListTheDocumentsRegisteredInThePeriodConvertedAndSigned)
{
    for (int code : {110, 111, 112}) {
        SCOPED_TRACE(code);
        const app::ReportJob job = Apri(code);
        ASSERT_NE(job.report, nullptr);
        // value(1) is the second description line, the period; a shorter list would give an empty
        // string and a failed comparison, not a crash.
        EXPECT_EQ(job.report->Description().value(1), QStringLiteral("Dal 01/03/2026 Al 31/03/2026"));
        ExpectText(rep::Prepare(*job.report), QStringLiteral("registro_%1").arg(code));
    }
}

TEST_F(RegistriIvaTest, TheSalesRegisterExportedToPdfReadsAsItsPages)
{
    const app::ReportJob job = Apri(111);
    ASSERT_NE(job.report, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("registro.pdf"));
    rep::ExportPdf(rep::Prepare(*job.report), pdf);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Needs pdftotext on the machine: if it can't start or takes over 30 seconds, the wait returns
    // false and the test stops here.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // Both sides are reduced to non-empty lines with runs of white space collapsed, so the padding
    // from -layout and the tabs of the page text compare equal. Page marker lines exist in the
    // expected file alone and are left out.
    QStringList printed, expected;
    const QString oggi = FormatDate(QDate::currentDate());
    for (QString line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            printed << line.replace(oggi, QStringLiteral("<oggi>")).simplified();
    for (const QString &line : Expected(QStringLiteral("registro_111")).split(QLatin1Char('\n')))
        if (!line.startsWith(QStringLiteral("--- pagina")) && !line.simplified().isEmpty())
            expected << line.simplified();
    EXPECT_EQ(printed, expected);
}

TEST_F(RegistriIvaTest, NothingPrintsForAnEmptyPeriodAMissingGroupOrADateThatIsNotADate)
{
    // A period without documents is no error: the report opens and prepares to 0 pages. The
    // refusals further down come from opening it.
    Periodo(QStringLiteral("01/01/2025"), QStringLiteral("31/01/2025"));
    for (int code : {110, 111, 112}) {
        const app::ReportJob job = Apri(code);
        ASSERT_NE(job.report, nullptr);
        EXPECT_EQ(rep::Prepare(*job.report).PageCount(), 0) << code;
    }
    Periodo(QStringLiteral("01/03/2026"), QStringLiteral("31/02/2026"));
    EXPECT_EQ(Errore(110), QStringLiteral("'31/02/2026' non è una data valida"));
    // The valid period is put back so that the missing group is the only thing wrong.
    Periodo(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    // Takes the customer and supplier roles away from groups 1 and 2; 111 then misses the first
    // and 112 the second.
    Exec(QStringLiteral("UPDATE MASTRI SET FONTE = 'Sottoconti' WHERE COD_MAS IN (1, 2)"));
    EXPECT_EQ(Errore(111), QStringLiteral("Il mastro clienti non è stato definito!"));
    EXPECT_EQ(Errore(112), QStringLiteral("Il mastro fornitori non è stato definito!"));
    // Through the print manager: the reason, and no empty "Gestione Stampa" left open after it.
    ui::DialogScript script;
    TQRDialog manager(nullptr);
    // The code has to be in place before the window is shown; processEvents then lets queued work
    // run before the outcome is checked.
    manager.CodiceReport = 111;
    manager.show();
    QApplication::processEvents();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Il mastro clienti non è stato definito!")});
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(manager.result(), QDialog::Rejected);
}

// A new profile has no default dates: with the dialog's own default, "Tutti i movimenti", the
// blank fields stand for every movement; "Solo periodo" still needs both dates.
TEST_F(RegistriIvaTest, TheDefaultOfEveryMovementRunsWithBlankDates)
{
    Periodo(QStringLiteral("//"), QStringLiteral("//"));
    ASSERT_TRUE(m_imposta->RadioButton1->isChecked());
    for (int code : {110, 111, 112}) {
        SCOPED_TRACE(code);
        const app::ReportJob job = Apri(code);
        ASSERT_NE(job.report, nullptr);
        EXPECT_EQ(job.report->Description().value(1), QStringLiteral("Dal 01/01/1900 Al 31/12/9999"));
        EXPECT_GT(rep::Prepare(*job.report).PageCount(), 0);
    }
    // Each end is filled in by itself: a blank start becomes 01/01/1900 while the given end stays.
    Periodo(QStringLiteral("//"), QStringLiteral("31/03/2026"));
    EXPECT_EQ(Apri(111).report->Description().value(1), QStringLiteral("Dal 01/01/1900 Al 31/03/2026"));
    // The period from the step above is still set, so the blank start is what gets refused.
    m_imposta->RadioButton2->setChecked(true);
    EXPECT_EQ(Errore(111), QStringLiteral("'//' non è una data valida"));
}

TEST_F(RegistriIvaTest, TheRegisterOfAYearListsEachPartnerOnceInNameOrder)
{
    m_imposta->SpinEdit1->setValue(2026);
    // RadioButton5 selects the customers and RadioButton6, further down, the suppliers.
    m_imposta->RadioButton5->setChecked(true);
    app::ReportJob job = Apri(158);
    ASSERT_NE(job.report, nullptr);
    EXPECT_EQ(job.report->Description(),
              (QStringList{QStringLiteral("Registro Clienti"), QStringLiteral("Clienti")}));
    ExpectText(rep::Prepare(*job.report), QStringLiteral("registro_158_clienti"));

    m_imposta->RadioButton6->setChecked(true);
    job = Apri(158);
    ExpectText(rep::Prepare(*job.report), QStringLiteral("registro_158_fornitori"));

    // The period fields still hold March 2026, so the 0 pages show that this register goes by the
    // year in SpinEdit1.
    m_imposta->SpinEdit1->setValue(2025);
    EXPECT_EQ(rep::Prepare(*Apri(158).report).PageCount(), 0);
}

} // namespace
