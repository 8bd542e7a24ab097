/*
 * Takes one prepared report through its outputs: PDF, RTF, plain text, the saved file, a printer
 * and the preview window. The fixture prepares the same three pages for each of its tests, and the
 * tests compare what an output wrote with those pages or with texts known to be on them. PDF files
 * are read back with the command line tools pdfinfo and pdftotext, which the machine must have.
 * Where a dialog would wait for a user, a script or driver is set up first and gives the answers.
 */
#include "ReportFixture.h"

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/PaperSource.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace rep;
using namespace reptest;

namespace {

// A three-page list with a logo, as the outputs replay it.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fatal checks in SetUp keep the test body from running, so the tests can use the three
        // pages and the logo without asking again.
        ASSERT_TRUE(m_dir.isValid());
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        ASSERT_TRUE(logo.save(Path("logo.png")));
        m_list.report.GetBand(BandKind::Title)->Add<Image>("Logo", 60, 0, 20, 5, Path("logo.png"));
        m_prepared = Prepare(m_list.report);
        ASSERT_EQ(m_prepared.PageCount(), 3);
    }

    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // Gives back what the tool wrote to standard output. A tool that does not finish within 30
    // seconds or ends with an error marks the test as failed but does not stop it.
    static QString Run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(program);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    static int PdfPages(const QString &path)
    {
        const QRegularExpressionMatch m =
            QRegularExpression("Pages:\\s+(\\d+)").match(Run("pdfinfo", {path}));
        // The -1 equals no page count a test expects, so an unreadable file shows up as a failed
        // comparison.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    static QString PdfText(const QString &path, int page)
    {
        // The tool counts pages from 1, unlike the pages vector. The layout option keeps the
        // columns of a row on one line, which patterns such as "Totale\s+387,50" need, and the
        // closing dash sends the text to standard output.
        return Run("pdftotext",
                   {"-layout", "-f", QString::number(page), "-l", QString::number(page), path, "-"});
    }

    QTemporaryDir m_dir;
    ArticleList m_list{20};
    PreparedReport m_prepared;
};

TEST_F(OutputTest, PdfHoldsThePagesAndTheirTexts)
{
    ExportPdf(m_prepared, Path("r.pdf"));
    EXPECT_EQ(PdfPages(Path("r.pdf")), 3);
    const QString first = PdfText(Path("r.pdf"), 1);
    EXPECT_TRUE(first.contains("Ferramenta Rossi & Figli, Città")) << qPrintable(first);
    EXPECT_TRUE(first.contains(QRegularExpression("A001\\s+Articolo 1\\s+1,25"))) << qPrintable(first);
    EXPECT_TRUE(first.contains("Pagina 1 di 3"));
    const QString last = PdfText(Path("r.pdf"), 3);
    EXPECT_TRUE(last.contains(QRegularExpression("Totale\\s+387,50"))) << qPrintable(last);

    // The folder does not exist in the first case and there are no pages in the second. Both have
    // to throw, so that the caller does not take the export for done.
    EXPECT_THROW(ExportPdf(m_prepared, Path("manca/r.pdf")), Error);
    EXPECT_THROW(ExportPdf(PreparedReport{}, Path("vuoto.pdf")), Error);
}

TEST_F(OutputTest, RtfIsWellFormedAndHoldsTheTexts)
{
    ExportRtf(m_prepared, Path("r.rtf"));
    QFile file(Path("r.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // minDepth starts at 1, so it can end at 0 only if the outermost group was closed. It would
    // fall below 0 if a brace closed a group that was never opened.
    int depth = 0, minDepth = 1;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        // Stepping over the character after a backslash keeps escaped braces, which are text, out
        // of the count.
        if (rtf[i] == '\\')
            ++i; // escaped character or control word start
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}')
            minDepth = std::min(minDepth, --depth);
        ASSERT_GE(uchar(rtf[i]), 9) << "control byte at " << i;
        ASSERT_LT(uchar(rtf[i]), 128) << "raw non-ASCII byte at " << i;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(minDepth, 0); // the document group closes only at the end
    // A letter outside ASCII goes out as its decimal code, 224 for "à", followed by the question
    // mark that a reader without Unicode shows instead.
    EXPECT_TRUE(rtf.contains("Ferramenta Rossi & Figli, Citt\\u224?"));
    EXPECT_TRUE(rtf.contains(" Articolo 17}"));
    EXPECT_TRUE(rtf.contains(" 387,50}"));
    // The breaks stand between the pages, so three pages have two.
    EXPECT_EQ(rtf.count("\\page\n"), 2);
}

TEST_F(OutputTest, TextSeparatesPagesWithFormFeeds)
{
    ExportText(m_prepared, Path("r.txt"));
    QFile file(Path("r.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList pages = QString::fromUtf8(file.readAll()).split('\f');
    // A form feed after the last page would give a fourth, empty piece.
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i], PageText(m_prepared.pages[size_t(i)]));
}

TEST_F(OutputTest, SavedReportReopensPageByPage)
{
    SaveReport(m_prepared, Path("r.qrp"));
    const PreparedReport loaded = LoadReport(Path("r.qrp"));
    EXPECT_EQ(loaded.title, m_prepared.title);
    ASSERT_EQ(loaded.PageCount(), m_prepared.PageCount());
    // Operations refer to their style by index, so the table has to come back whole and in the
    // same order. Otherwise the equal indexes checked below would prove nothing.
    EXPECT_EQ(loaded.styles, m_prepared.styles);
    ASSERT_EQ(loaded.images.size(), 1u);
    // Both images are brought to one pixel format, so that the comparison is about the pixels and
    // not about the format the file gave back.
    EXPECT_EQ(loaded.images[0].convertToFormat(QImage::Format_RGB32),
              m_prepared.images[0].convertToFormat(QImage::Format_RGB32));
    for (size_t p = 0; p < loaded.pages.size(); ++p) {
        const PreparedPage &a = m_prepared.pages[p], &b = loaded.pages[p];
        EXPECT_EQ(PageText(b), PageText(a));
        EXPECT_EQ(b.number, a.number);
        EXPECT_EQ(b.width, a.width);
        ASSERT_EQ(b.ops.size(), a.ops.size());
        for (size_t i = 0; i < a.ops.size(); ++i) {
            EXPECT_EQ(b.ops[i].kind, a.ops[i].kind);
            EXPECT_EQ(b.ops[i].style, a.ops[i].style);
            EXPECT_EQ(QRectF(b.ops[i].x, b.ops[i].y, b.ops[i].w, b.ops[i].h),
                      QRectF(a.ops[i].x, a.ops[i].y, a.ops[i].w, a.ops[i].h));
        }
    }
}

TEST_F(OutputTest, DamagedOrNewerSavedReportsAreRefused)
{
    SaveReport(m_prepared, Path("r.qrp"));
    QFile file(Path("r.qrp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile out(Path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return Path(name);
    };
    QByteArray newer = good;
    newer[4] = char(0x7F); // the version follows the four-byte magic
    QByteArray badStyle = good;
    // A file cut in half, a file of another kind, a newer version and a missing file all have to
    // arrive as the same exception type.
    EXPECT_THROW(LoadReport(write("troncato.qrp", good.left(good.size() / 2))), Error);
    EXPECT_THROW(LoadReport(write("altro.qrp", "%PDF-1.4 non un report")), Error);
    EXPECT_THROW(LoadReport(write("nuovo.qrp", newer)), Error);
    EXPECT_THROW(LoadReport(Path("manca.qrp")), Error);
    // EXPECT_THROW does not hand over the exception, so the file is loaded once more to read the
    // message, which must name the newer version as the reason.
    try {
        LoadReport(write("nuovo.qrp", newer));
    } catch (const Error &error) {
        EXPECT_TRUE(error.Message().contains("versione più recente"));
    }
}

TEST_F(OutputTest, PrintsCopiesOnTheChosenBinOfAPdfPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("stampa.pdf"));
    PrintReport(m_prepared, printer, PrintOptions{-1, 2, BinAt(10), "Elenco per il cliente", QString()});
    EXPECT_EQ(printer.paperSource(), QPrinter::Middle);
    EXPECT_EQ(printer.docName(), "Elenco per il cliente");
    EXPECT_EQ(PdfPages(Path("stampa.pdf")), 6); // the PDF printer cannot copy: each copy is printed
    // Page 4 is the first page of the second copy, so the copies come out as whole sets: 1, 2, 3,
    // 1, 2, 3.
    EXPECT_TRUE(PdfText(Path("stampa.pdf"), 4).contains("Pagina 1 di 3"));
}

TEST(PrintingTest, BinsFollowTheListOrder)
{
    const QStringList names = BinNames();
    ASSERT_EQ(names.size(), 14);
    // First and Upper lead to the same paper source, so a bin cannot be worked out backwards from
    // the printer's setting.
    const std::tuple<int, const char *, Bin, QPrinter::PaperSource> cases[] = {
        {0, "Auto", Bin::Auto, QPrinter::Auto},
        {1, "Cassette", Bin::Cassette, QPrinter::Cassette},
        {2, "Envelope", Bin::Envelope, QPrinter::Envelope},
        {3, "EnvManual", Bin::EnvManual, QPrinter::EnvelopeManual},
        {4, "First", Bin::First, QPrinter::Upper},
        {5, "LargeCapacity", Bin::LargeCapacity, QPrinter::LargeCapacity},
        {6, "LargeFormat", Bin::LargeFormat, QPrinter::LargeFormat},
        {7, "Last", Bin::Last, QPrinter::FormSource},
        {8, "Lower", Bin::Lower, QPrinter::Lower},
        {9, "Manual", Bin::Manual, QPrinter::Manual},
        {10, "Middle", Bin::Middle, QPrinter::Middle},
        {11, "SmallFormat", Bin::SmallFormat, QPrinter::SmallFormat},
        {12, "Tractor", Bin::Tractor, QPrinter::Tractor},
        {13, "Upper", Bin::Upper, QPrinter::Upper},
    };
    for (const auto &[index, name, bin, source] : cases) {
        EXPECT_EQ(names[index], name);
        EXPECT_EQ(BinAt(index), bin) << name;
        EXPECT_EQ(PaperSourceOf(bin), source) << name;
    }
    // The position in the list and the stored value are different numbers, here 5 and 11. Casting
    // one into the other would choose another bin, so positions have to go through BinAt.
    EXPECT_EQ(int(BinAt(5)), 11); // the stored bin value of "LargeCapacity"
    // Positions outside 0 to 13 fall back to Auto instead of failing.
    EXPECT_EQ(BinAt(-1), Bin::Auto);
    EXPECT_EQ(BinAt(14), Bin::Auto);
}

// A new user has no documents folder yet: the name proposed for the PDF file lies in a folder
// that exists, so that accepting it writes the file.
TEST(PrintingTest, ThePdfTargetProposesAFolderThatExists)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray previous = qgetenv("HOME");
    // HOME belongs to the whole process, so it is changed only around the one call and put back
    // before the checks.
    qputenv("HOME", home.path().toUtf8());
    const QString path = ProposedPdfFile(QStringLiteral("Fattura 1/2026"));
    qputenv("HOME", previous);
    EXPECT_TRUE(path.startsWith(home.path())) << qPrintable(path);
    EXPECT_TRUE(QFileInfo(path).absoluteDir().exists()) << qPrintable(path);
    // The slash in the title would be read as a folder, so it becomes an underscore in the file
    // name.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Fattura 1_2026.pdf"));
}

TEST_F(OutputTest, PreviewNavigatesPagesAndShowsThumbnails)
{
    Preview preview(m_prepared, true);
    EXPECT_EQ(preview.windowTitle(), "Anteprima di stampa - Elenco Articoli");
    EXPECT_EQ(preview.PageCount(), 3);
    EXPECT_EQ(preview.CurrentPage(), 0);
    preview.Next();
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.Last();
    EXPECT_EQ(preview.CurrentPage(), 2);
    // Pages count from 0 here. A step past either end stays where it is, and a page number that is
    // too high, such as 7, leads to the last page.
    preview.Next();
    EXPECT_EQ(preview.CurrentPage(), 2);
    preview.First();
    preview.Prior();
    EXPECT_EQ(preview.CurrentPage(), 0);
    preview.ShowPage(7);
    EXPECT_EQ(preview.CurrentPage(), 2);
    preview.SetZoom(Preview::ZoomMode::Factor, 1.5);
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 1.5);
    ASSERT_TRUE(preview.ThumbnailsShown());
    EXPECT_EQ(preview.ThumbnailCount(), 3);
    auto *thumbnails = preview.findChild<QListWidget *>();
    ASSERT_NE(thumbnails, nullptr);
    // The icons are filled in while events are processed, not by the constructor. The loop allows
    // up to ten rounds and stops as soon as the last icon is there.
    for (int i = 0; i < 10 && thumbnails->item(2)->icon().isNull(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(thumbnails->item(2)->icon().isNull());
    thumbnails->setCurrentRow(1);
    EXPECT_EQ(preview.CurrentPage(), 1);

    EXPECT_FALSE(Preview(m_prepared, false).ThumbnailsShown());
    // The page is drawn at the resolution asked for, and not blank.
    const QImage page = RenderPage(m_prepared, 0, 50);
    // At 50 dots an inch the page of 120 x 80 mm comes to 236 x 157 pixels.
    EXPECT_EQ(page.size(), QSize(qRound(120 * 50 / 25.4), qRound(80 * 50 / 25.4)));
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            inked += page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 500);
}

TEST_F(OutputTest, PreviewReopensASavedReportModally)
{
    SaveReport(m_prepared, Path("r.qrp"));
    ui::ModalDriver driver;
    int shownPages = 0;
    // The handler has to be registered first, because ShowPreview is modal and comes back only
    // once the window is closed, which the handler does with accept.
    driver.Expect<Preview>([&](Preview &preview) {
        shownPages = preview.PageCount();
        preview.Last();
        preview.accept();
    });
    ShowPreview(LoadReport(Path("r.qrp")), nullptr, true);
    EXPECT_EQ(shownPages, 3);
    EXPECT_EQ(driver.Pending(), 0);
}

// "Pagina intera" fits the page in the room the layout gives it, from the first show and after
// a resize, and the window stays within the screen's available area.
TEST_F(OutputTest, PreviewFitsThePageAndTheScreen)
{
    Preview preview(m_prepared, false);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QRect screen = preview.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(preview.frameGeometry())) << preview.frameGeometry().height();

    auto *scroll = preview.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    auto *page = qobject_cast<QLabel *>(scroll->widget());
    ASSERT_NE(page, nullptr);
    // The window is tried at its own size, then wide and then tall, so that the fit is not checked
    // for one proportion alone.
    for (const QSize size : {preview.size(), QSize(700, 450), QSize(450, 700)}) {
        SCOPED_TRACE(size.width());
        preview.resize(size);
        // Lets the new size reach the layout and the page before either is measured.
        QCoreApplication::processEvents();
        const QSize room = scroll->viewport()->size();
        const QSize drawn = page->pixmap().size();
        EXPECT_LE(drawn.width(), room.width());
        EXPECT_LE(drawn.height(), room.height());
        // One side fills the room, less the margin, within a few per cent.
        const double filled =
            std::max(double(drawn.width()) / room.width(), double(drawn.height()) / room.height());
        EXPECT_GT(filled, 0.95) << drawn.width() << "x" << drawn.height() << " in " << room.width() << "x"
                                << room.height();
    }
}

// Without a printer the PDF file is the target: the file name is asked for, a cancel prints
// nothing, and a file that cannot be written is a failure the preview shows.
TEST_F(OutputTest, WithoutAPrinterThePreviewPrintsToTheFileNamed)
{
    // The PDF entry is in the list even without a printer, so more than one name means a real one.
    if (PrinterNames().size() > 1) GTEST_SKIP() << "a printer is installed: the test would print on it";
    EXPECT_EQ(PrinterNames(), QStringList{PdfTargetName()});
    EXPECT_TRUE(IsPdfTarget(DefaultPrinterIndex()));

    ui::DialogScript script;
    // The answers are used up in this order, one for each Print: a cancel, a file in a folder that
    // does not exist, and a name without a suffix.
    script.CancelInput().Type(Path("manca/r.pdf")).Type(Path("stampa"));
    Preview preview(m_prepared, false);
    preview.Print();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().kind, ui::ShownDialog::Kind::SaveFile);
    EXPECT_EQ(script.Last().value, ProposedPdfFile(m_prepared.title));

    preview.Print();
    // Two dialogs more than before: the question for the file name and the error message.
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Last().type, ui::DialogType::Error);
    EXPECT_TRUE(script.Last().text.startsWith("Errore durante la stampa")) << qPrintable(script.Last().text);

    preview.Print();
    // The name was typed without a suffix, and the file is found with ".pdf" added.
    EXPECT_EQ(PdfPages(Path("stampa.pdf")), 3);
    EXPECT_TRUE(PdfText(Path("stampa.pdf"), 3).contains(QRegularExpression("Totale\\s+387,50")));
}

// The target goes by the name the print manager showed: printers that came or went since (the
// printing system answered late or not at all) leave the PDF file the PDF file, and a printer
// that is gone is a failure rather than another printer.
TEST_F(OutputTest, TheChosenTargetIsTheOneNamedWhateverPrintersCameOrWent)
{
    ui::DialogScript script;
    script.Type(Path("scelto.pdf"));
    PrintOptions options;
    // The index lies past the end of the present list, so only the name can lead to the PDF file.
    options.printerIndex = int(PrinterNames().size()) + 2; // the PDF entry of a longer list
    options.target = PdfTargetName();
    PrintReport(m_prepared, options);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().kind, ui::ShownDialog::Kind::SaveFile);
    EXPECT_EQ(PdfPages(Path("scelto.pdf")), 3);

    // Now the other way round: position 0 exists, but no entry has the name. The name decides
    // again, and the message has to tell which printer is gone.
    options.printerIndex = 0;
    options.target = QStringLiteral("Stampante rimossa");
    try {
        PrintReport(m_prepared, options);
        ADD_FAILURE() << "printed on another printer";
    } catch (const Error &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Stampante rimossa")))
            << qPrintable(error.Message());
    }
}

} // namespace
