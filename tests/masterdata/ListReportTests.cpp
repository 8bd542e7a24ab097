// The printed lists of the code tables (report codes 1 to 10 and 160), opened by the print
// manager, against expected page texts; and the print button of an editor.

#include "CodeTableFixture.h"

#include "app/ReportRegistry.h"
#include "masterdata/CodMag.h"
#include "masterdata/Depositi.h"
#include "masterdata/Imballi.h"
#include "masterdata/Iva.h"
#include "masterdata/Mastri.h"
#include "masterdata/Misure.h"
#include "masterdata/Pagamenti.h"
#include "masterdata/Posizioni.h"
#include "masterdata/Raee.h"
#include "masterdata/RepCodici.h"
#include "masterdata/Reparti.h"
#include "masterdata/Sottoconti.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"

#include "support/TestPaths.h"
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using test::CodeTableTest;

// Every page's text under a "--- pagina N ---" line.
QString DocumentText(const rep::PreparedReport &report)
{
    // Pages are stored from 0 but headed from 1, so a two-page report gives "--- pagina 1 ---" and
    // "--- pagina 2 ---"; a report without pages gives an empty text.
    QString text;
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    return text;
}

// Compares with data/<name>.txt; V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    const QString path = test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt");
    const QString actual = DocumentText(report);
    // An unset or non-numeric variable reads as 0, so the comparison is the default. In update
    // mode the function returns before comparing, and the test passes whatever the text says.
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    // A failed ASSERT leaves this helper but not the test that called it, so a missing file for
    // one list does not stop the lists after it.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << qPrintable(name);
}

class ListReportTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        SampleTables();
    }
};

TEST_F(ListReportTest, EachListPrintsItsTableWithHeadingAndPageTexts)
{
    // The lists read the tables of their open editors.
    new TFPagamenti(nullptr);
    new TFIva(nullptr);
    new TFMisure(nullptr);
    new TFImballi(nullptr);
    new TFPosizioni(nullptr);
    new TFDepositi(nullptr);
    new TFCodMag(nullptr);
    new TFMastri(nullptr);
    new TFSottoconti(nullptr);
    new TFRaee(nullptr);
    // Standing on the last record makes a moved cursor visible: printing walks the same table, and
    // ending on another row would change ID_MIS in the check after the loop.
    FMisure->Misure->Last(); // the editor's record stays where it was
    const QString lastUnit = FMisure->Misure->FieldByName(QStringLiteral("ID_MIS")).AsString();

    // The codes come from the program's own list, so a code added there is tested at once and
    // needs its own report_<code>.txt.
    for (int code : masterdata::CodiciElenchi()) {
        SCOPED_TRACE(code);
        TQRDialog manager(nullptr);
        manager.TestoTestata = QStringLiteral("Intestazione di prova");
        manager.TestoCoda = QStringLiteral("Piede di prova");
        const app::ReportJob job = app::OpenReport(code, manager.Contesto());
        ASSERT_NE(job.report, nullptr);
        ExpectText(rep::Prepare(*job.report), QStringLiteral("report_%1").arg(code));
    }
    EXPECT_EQ(FMisure->Misure->FieldByName(QStringLiteral("ID_MIS")).AsString(), lastUnit);
}

TEST_F(ListReportTest, AListIsPreparedFromAContextWithoutThePrintManager)
{
    // Report 3 needs just this editor. Header and footer repeat the texts of the test above, so
    // both ways of opening the report must match the same report_3.txt.
    new TFMisure(nullptr);
    QObject caller;
    app::ReportContext context;
    context.owner = &caller;
    context.headerText = QStringLiteral("Intestazione di prova");
    context.footerText = QStringLiteral("Piede di prova");
    const app::ReportJob job = app::OpenReport(3, context);
    ASSERT_NE(job.report, nullptr);
    EXPECT_EQ(caller.children().size(), 1); // the report form lives as long as its caller
    ExpectText(rep::Prepare(*job.report), QStringLiteral("report_3"));
}

TEST_F(ListReportTest, PrintButtonPreviewsTheListAndLedgerGroupsThenBrowseInCodeOrder)
{
    auto *form = new TFMastri(nullptr);
    ShowActive(form);
    auto firstGroup = [form] { return form->Mastri->FieldByName(QStringLiteral("COD_MAS")).AsInteger(); };
    form->Mastri->First();
    EXPECT_EQ(firstGroup(), 1);
    form->Mastri->Next();
    // Groups 1 and 3 share a type and come before group 2, which shows that the table is not yet
    // in code order.
    EXPECT_EQ(firstGroup(), 3); // by type: the two "Economico" groups first

    // The expected windows are declared before the key is pressed, because a modal window holds up
    // the key's handler until it closes. They are met in this order: print manager, then preview.
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([form](TQRDialog &manager) {
        EXPECT_TRUE(form->isMinimized());
        EXPECT_EQ(manager.CodiceReport, 9);
        EXPECT_EQ(manager.Label1->text(), QStringLiteral("Elenco Mastri"));
        manager.BitBtn2->click(); // "Ante&prima"
    });
    driver.Expect<rep::Preview>([](rep::Preview &preview) { EXPECT_EQ(preview.PageCount(), 1); });
    Key(Qt::Key_F2, Qt::ShiftModifier); // "Stampa"
    EXPECT_EQ(driver.ShownForms(),
              (QStringList{QStringLiteral("TQRDialog"), QStringLiteral("rep::Preview")}));
    EXPECT_FALSE(form->isMinimized());
    // Printing has reordered the editor's own table: the second group is now 2, where it was 3
    // before.
    form->Mastri->First();
    form->Mastri->Next();
    EXPECT_EQ(firstGroup(), 2);

    // A list needs its editor's table.
    FMastri = nullptr;
    // The form still exists at this point; clearing the global pointer is enough for report 9 to
    // find no table, and it must answer with a db::Error.
    TQRDialog manager(nullptr);
    EXPECT_THROW(app::OpenReport(9, manager.Contesto()), db::Error);
}

// A new machine has no printer: the print manager offers the PDF file, and "&OK" writes the
// list where the user says, proposing the report's title in the documents folder.
TEST_F(ListReportTest, WithoutAPrinterOkWritesTheListToThePdfFileNamed)
{
    // One name in the list is the PDF entry itself; a second one means a real printer.
    if (rep::PrinterNames().size() > 1) GTEST_SKIP() << "a printer is installed: the test would print on it";
    new TFImballi(nullptr);
    TQRDialog manager(nullptr);
    EXPECT_EQ(manager.ComboBox1->currentText(), QStringLiteral("Stampa su file (PDF)"));
    EXPECT_EQ(manager.Label7->text(), QStringLiteral("Stampante: Stampa su file (PDF)"));
    // ApriReport() opens the report whose code is in CodiceReport, so the code and the two texts
    // are set before the call.
    manager.CodiceReport = 4;
    manager.TestoTestata = QStringLiteral("Intestazione di prova");
    manager.TestoCoda = QStringLiteral("Piede di prova");
    manager.ApriReport();

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("elenco.pdf"));
    // The script must exist before the click, since it is what types the path into the file dialog
    // that "&OK" opens.
    ui::DialogScript script;
    script.Type(pdf);
    manager.BitBtn1->click();
    ASSERT_EQ(script.Shown().size(), 1u) << script.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(script.Last().value, rep::ProposedPdfFile(QStringLiteral("Elenco Codici Imballo")));

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The external pdftotext program has to be installed: if it cannot start, the wait returns
    // false and the test stops here.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    QStringList printed;
    // The column spacing of pdftotext differs from that of the expected file, so runs of blanks
    // become one ("a    b" gives "a b") and empty lines are dropped.
    for (const QString &line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty()) printed.append(line.simplified());
    QFile expected(test::DataDir() + QStringLiteral("/report_4.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    QStringList lines;
    // The "--- pagina" lines belong to the expected file's own layout and are not printed, so they
    // are left out before the same blank-folding is applied.
    for (const QString &line : QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n')))
        if (!line.startsWith(QStringLiteral("--- pagina")) && !line.simplified().isEmpty())
            lines.append(line.simplified());
    EXPECT_EQ(printed, lines);
}

} // namespace
