/*
 * Drives io::RawPrinter against two kinds of target: a path, opened as a device, and a queue name,
 * sent as a job to a CUPS scheduler. A job goes from BeginDoc through writes and page breaks to
 * EndDoc or AbortDoc, while State() goes from 0 to 3 and back. For the device tests an ordinary
 * file takes the bytes, which can be read back as soon as the job ends. The queue tests take their
 * scheduler from the environment, skip without it, and poll a folder for the delivered bytes.
 */
#include "platform/io/RawPrinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cups/cups.h>

#include <gtest/gtest.h>

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The private scheduler scripts/test starts: its address and the folder where its raw queue
// leaves each job as a file named "<job id>-<title>".
struct TestScheduler {
    // Both values are read from the environment when an object is created. An address without a
    // capture folder is not enough, since the delivered bytes could not be checked.
    QByteArray server = qgetenv("V2K_CUPS_SERVER");
    QString capture = QString::fromLocal8Bit(qgetenv("V2K_CUPS_CAPTURE"));
    bool Available() const { return !server.isEmpty() && !capture.isEmpty(); }
};

// The backend runs after the job is queued: wait for the job's file to hold `bytes` bytes.
QByteArray WaitForCapture(const QString &folder, const QString &title, qsizetype bytes)
{
    QDeadlineTimer deadline(20000);
    QByteArray captured;
    while (!deadline.hasExpired()) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*-") + title}, QDir::Files);
        // The file is read again on each pass because it may be seen while still being written.
        // Its size decides when to stop, not its presence.
        if (!files.isEmpty()) captured = ReadFile(QDir(folder).filePath(files.first()));
        if (captured.size() >= bytes) break;
        QThread::msleep(50);
    }
    // At the deadline this returns whatever was found, possibly nothing, so the caller's
    // comparison shows how far the job got.
    return captured;
}

} // namespace

TEST(RawPrinter, ExtractPrinterNameTakesTheNameBeforeTheFirstComma)
{
    // Blanks around the name are dropped, a description without a comma is the name as a whole,
    // and one made only of blanks gives an empty name.
    const struct {
        const char *description, *name;
    } cases[] = {{"  Epson LX,winspool,LPT1:", "Epson LX"}, {"Okidata", "Okidata"}, {"", ""}, {"  ", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(io::ExtractPrinterName(QString::fromUtf8(c.description)), QString::fromUtf8(c.name))
            << c.description;
}

// What the print service answers is said in its own words: a queue that refuses jobs is never
// reported as a file held by another program.
TEST(RawPrinter, ARefusalOfThePrintServiceIsToldAsWhatHappened)
{
    const struct {
        ipp_status_t stato;
        const char *atteso;
    } casi[] = {
        {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "la stampante non accetta lavori"},
        {IPP_STATUS_ERROR_BUSY, "la stampante è occupata"},
        {IPP_STATUS_ERROR_NOT_FOUND, "la stampante non esiste"},
        {IPP_STATUS_ERROR_FORBIDDEN, "permesso negato"},
        {IPP_STATUS_ERROR_INTERNAL, "errore di sistema (i dettagli sono nel registro)"},
    };
    // Every status is paired with the same English text, so the differing phrases can come only
    // from the status.
    for (const auto &caso : casi)
        EXPECT_EQ(io::MotivoStampa(caso.stato, QStringLiteral("Printer not accepting jobs.")),
                  QString::fromUtf8(caso.atteso));
}

TEST(RawPrinter, WritesOnlyWhileAPageIsOpenAndEndsLinesWithLfCr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lpt"));
    // The temporary QFile closes at the end of the statement and leaves an empty file at the path.
    QFile(path).open(QIODevice::WriteOnly);

    io::RawPrinter printer;
    printer.PrinterName = path;
    EXPECT_FALSE(printer.Write(QStringLiteral("prima"))); // state 0: nothing written
    EXPECT_EQ(printer.WriteBuffer("x", 1), 0);
    ASSERT_TRUE(printer.BeginDoc()) << printer.LastError().toStdString();
    EXPECT_EQ(printer.State(), 3);
    EXPECT_TRUE(printer.WriteLine(QString()));
    EXPECT_TRUE(printer.Write(QStringLiteral("Città €")));
    EXPECT_TRUE(printer.NewPage());
    EXPECT_TRUE(printer.Write(QStringLiteral("\u0141"))); // outside the code page
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_EQ(printer.State(), 0);
    EXPECT_FALSE(printer.WriteLine(QStringLiteral("dopo")));

    // The empty line gives 0A 0D, the text follows in the code page, NewPage adds 0C, and the
    // letter outside the code page becomes "?". Neither "prima" nor "dopo" appears, and EndDoc
    // adds nothing. The literal is split because the C of "Citt" would otherwise be read as
    // another hex digit of \x0D.
    EXPECT_EQ(ReadFile(path), QByteArray("\x0A\x0D"
                                         "Citt\xE0 \x80\x0C?"));
}

TEST(RawPrinter, ADeviceThatCannotBeOpenedFailsNamingIt)
{
    io::RawPrinter printer;
    printer.PrinterName = QStringLiteral("/nonexistent/folder/lpt1");
    EXPECT_FALSE(printer.BeginDoc());
    EXPECT_EQ(printer.State(), 0);
    EXPECT_TRUE(printer.LastError().contains(QStringLiteral("/nonexistent/folder/lpt1")));
}

TEST(RawPrinter, DestroyedWithAJobOpenItAbortsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lpt"));
    {
        io::RawPrinter printer;
        printer.PrinterName = path;
        ASSERT_TRUE(printer.BeginDoc());
        // The first job is aborted by hand and a second begun on the same object, which shows that
        // it can be used again. The second is still open when the scope ends, so the destructor
        // has to deal with it.
        EXPECT_TRUE(printer.AbortDoc());
        EXPECT_EQ(printer.State(), 0);
        ASSERT_TRUE(printer.BeginDoc());
    }
    EXPECT_TRUE(QFile::exists(path));
}

TEST(RawPrinter, ARawCupsJobDeliversTheBytesUnchanged)
{
    const TestScheduler scheduler;
    if (!scheduler.Available()) GTEST_SKIP() << "no test print scheduler (V2K_CUPS_SERVER)";
    cupsSetServer(scheduler.server.constData());
    // The id is 32 hex digits without braces or hyphens. Being unique, it lets the search by title
    // find this job's file and no other in the capture folder.
    const QString title = QUuid::createUuid().toString(QUuid::Id128);

    io::RawPrinter printer;
    ASSERT_TRUE(printer.UseDefaultPrinter()) << printer.LastError().toStdString();
    printer.DocumentTitle = title;
    ASSERT_TRUE(printer.BeginDoc()) << printer.LastError().toStdString();
    // The length is given explicitly and the bytes go through WriteBuffer, which takes them as
    // they are, without the text conversion that WriteLine applies.
    const QByteArray start("\x1B\x4D", 2);
    ASSERT_EQ(printer.WriteBuffer(start.constData(), start.size()), 2);
    ASSERT_TRUE(printer.WriteLine(QStringLiteral("Fattura n. 1 è pronta")));
    ASSERT_TRUE(printer.NewPage());
    ASSERT_TRUE(printer.EndDoc()) << printer.LastError().toStdString();

    // WriteLine ends the text with 0A 0D and NewPage adds 0C, so any header, banner or filtering
    // added on the way would make the comparison fail.
    const QByteArray expected = start + QByteArray("Fattura n. 1 \xE8 pronta\x0A\x0D\x0C");
    EXPECT_EQ(WaitForCapture(scheduler.capture, title, expected.size()), expected);
}

TEST(RawPrinter, AnUnknownQueueOrAStoppedSchedulerFailsWithItsMessage)
{
    const TestScheduler scheduler;
    if (!scheduler.Available()) GTEST_SKIP() << "no test print scheduler (V2K_CUPS_SERVER)";
    cupsSetServer(scheduler.server.constData());
    io::RawPrinter unknown;
    // A name that is no path is looked up as a queue, and the message must repeat it so the user
    // knows which printer failed.
    unknown.PrinterName = QStringLiteral("nessuna_coda");
    EXPECT_FALSE(unknown.BeginDoc());
    EXPECT_EQ(unknown.State(), 0);
    EXPECT_TRUE(unknown.LastError().contains(QStringLiteral("nessuna_coda")));

    cupsSetServer("127.0.0.1:1"); // nothing listens there
    // With no scheduler answering, both finding the default printer and starting a job on a named
    // queue must fail and leave a message.
    io::RawPrinter stopped;
    EXPECT_FALSE(stopped.UseDefaultPrinter());
    EXPECT_FALSE(stopped.LastError().isEmpty());
    stopped.PrinterName = QStringLiteral("raw");
    EXPECT_FALSE(stopped.BeginDoc());
    EXPECT_FALSE(stopped.LastError().isEmpty());
    // The server set here outlasts this test, so null puts back the default for whatever runs
    // next.
    cupsSetServer(nullptr);
}
