/*
 * Sends a prepared report to a printer or to a PDF file. A target is a position in the list of
 * installed printers, with the PDF file after the last one, or a name from that list. The
 * PrintReport that takes only options resolves the target and creates the printer, asking for a
 * file name when it is the PDF; the one that takes a printer applies the options and paints the
 * pages. The list is read from the system at each call, so an index is good only while the
 * installed printers stay the same.
 */
#include "platform/report/Printing.h"
#include "platform/report/PaperSource.h"

#include "platform/report/EndRequest.h"
#include "platform/report/Error.h"
#include "platform/report/Paint.h"
#include "platform/report/PdfHeap.h"
#include "platform/report/Prepared.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace rep {

// The order is alphabetical and differs from the numbering of Bin, so a position in this list must
// go through BinAt and not be cast.
QStringList BinNames()
{
    return {QStringLiteral("Auto"),        QStringLiteral("Cassette"), QStringLiteral("Envelope"),
            QStringLiteral("EnvManual"),   QStringLiteral("First"),    QStringLiteral("LargeCapacity"),
            QStringLiteral("LargeFormat"), QStringLiteral("Last"),     QStringLiteral("Lower"),
            QStringLiteral("Manual"),      QStringLiteral("Middle"),   QStringLiteral("SmallFormat"),
            QStringLiteral("Tractor"),     QStringLiteral("Upper")};
}

Bin BinAt(int index)
{
    // Must stay in step with BinNames, entry by entry: position 1 is Cassette, whose enum value is
    // 12.
    static const Bin bins[] = {Bin::Auto,    Bin::Cassette,      Bin::Envelope,    Bin::EnvManual,
                               Bin::First,   Bin::LargeCapacity, Bin::LargeFormat, Bin::Last,
                               Bin::Lower,   Bin::Manual,        Bin::Middle,      Bin::SmallFormat,
                               Bin::Tractor, Bin::Upper};
    return index >= 0 && index < int(std::size(bins)) ? bins[index] : Bin::Auto;
}

QPrinter::PaperSource PaperSourceOf(Bin bin)
{
    switch (bin) {
    case Bin::First: // the first bin is the upper one
    case Bin::Upper:
        return QPrinter::Upper;
    case Bin::Lower:
        return QPrinter::Lower;
    case Bin::Middle:
        return QPrinter::Middle;
    case Bin::Manual:
        return QPrinter::Manual;
    case Bin::Envelope:
        return QPrinter::Envelope;
    case Bin::EnvManual:
        return QPrinter::EnvelopeManual;
    case Bin::Auto:
        return QPrinter::Auto;
    case Bin::Tractor:
        return QPrinter::Tractor;
    case Bin::SmallFormat:
        return QPrinter::SmallFormat;
    case Bin::LargeFormat:
        return QPrinter::LargeFormat;
    case Bin::LargeCapacity:
        return QPrinter::LargeCapacity;
    case Bin::Cassette:
        return QPrinter::Cassette;
    case Bin::Last: // the last bin is the form source
        return QPrinter::FormSource;
    }
    // Reached only by a value outside the enum, such as one cast from a stored number.
    return QPrinter::Auto;
}

namespace {

// The order given by Qt defines the printer indexes, so it must not be sorted or filtered here:
// PrintReport applies the same index to availablePrinters directly.
QStringList InstalledPrinters()
{
    QStringList names;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        names.append(info.printerName());
    return names;
}

bool PrintToPdfFile(const PreparedReport &report, const PrintOptions &options)
{
    QString path = ProposedPdfFile(options.title.isEmpty() ? report.title : options.title);
    // The path goes in as the proposal and comes back as the user's choice.
    if (!ui::SaveFileName(PdfTargetName(), QStringLiteral("PDF (*.pdf)"), path)) return false;
    // Only a name with no suffix at all is completed: "Elenco" becomes "Elenco.pdf", while
    // "Elenco.v2" stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintReport(report, printer, options);
}

} // namespace

QStringList PrinterNames()
{
    return InstalledPrinters() << PdfTargetName();
}

QString PdfTargetName()
{
    return QStringLiteral("Stampa su file (PDF)");
}

bool IsPdfTarget(int index)
{
    // The PDF file follows the last printer: with 3 printers it is index 3, with none it is index
    // 0.
    return index == int(InstalledPrinters().size());
}

int DefaultPrinterIndex()
{
    const QStringList printers = InstalledPrinters();
    // A default that is missing from the list gives -1, raised to 0: the first printer, or the PDF
    // file when the list is empty.
    return std::max(0, int(printers.indexOf(QPrinterInfo::defaultPrinterName())));
}

int PrinterIndexOf(const QPrinter &printer)
{
    const QStringList printers = InstalledPrinters();
    // Tested before the name, since a printer set to PDF output stands for the file target
    // whatever name it carries.
    if (printer.outputFormat() == QPrinter::PdfFormat) return int(printers.size());
    return int(printers.indexOf(printer.printerName()));
}

QString ProposedPdfFile(const QString &title)
{
    QString name = title.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|]"));
    // "A/B: C" becomes "A_B_ C". A slash left in place would be read as a folder by filePath
    // below.
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty()) name = QStringLiteral("Stampa");
    // A new user may have no documents folder yet: it is made, else the home folder is proposed,
    // so that the name offered can be written as it is.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

// The target is settled in this order: the name, the index, the system default, the first printer,
// the PDF file. A report without pages stops before that, so no file dialog opens for it.
bool PrintReport(const PreparedReport &report, const PrintOptions &options)
{
    if (report.pages.empty()) return false;
    if (!options.target.isEmpty()) {
        if (options.target == PdfTargetName()) {
            return PrintToPdfFile(report, options);
        }
        // A name that is no longer installed is an error; falling back to another printer would
        // send the job where the user did not ask.
        const QPrinterInfo named = QPrinterInfo::printerInfo(options.target);
        if (named.isNull())
            throw Error(QStringLiteral("Errore durante la stampa: impossibile avviare la stampa su %1.")
                            .arg(options.target));
        QPrinter printer(named, QPrinter::HighResolution);
        return PrintReport(report, printer, options);
    }
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // With 2 printers, index 1 is the second one, index 2 is the PDF file, and -1 or 5 gives the
    // default printer.
    const bool chosen = options.printerIndex >= 0 && options.printerIndex < printers.size();
    QPrinterInfo info = chosen ? printers[options.printerIndex] : QPrinterInfo::defaultPrinter();
    if (info.isNull() && !printers.isEmpty()) info = printers.front();
    // The PDF index is not a printer, so the lines above have put a fallback in info; this test
    // must come before that fallback is used. A null info here means that no printer is installed.
    if (IsPdfTarget(options.printerIndex) || info.isNull()) {
        return PrintToPdfFile(report, options);
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return PrintReport(report, printer, options);
}

bool PrintReport(const PreparedReport &report, QPrinter &printer, const PrintOptions &options)
{
    if (report.pages.empty()) return false;
    // A count of 0 prints one copy and 150 prints 99.
    const int copies = std::clamp(options.copies, 1, 99);
    printer.setDocName(options.title.isEmpty() ? report.title : options.title);
    printer.setPaperSource(PaperSourceOf(options.bin));
    // Puts the painter's origin at the corner of the paper instead of the printer's margins.
    printer.setFullPage(true);
    // Where the printing system cannot make copies itself, the job holds each copy in turn.
    const int rounds = printer.supportsMultipleCopies() ? 1 : copies;
    // Copy count times rounds must equal the copies asked for: 3 copies are 1 round with a count
    // of 3, or 3 rounds with a count of 1.
    printer.setCopyCount(printer.supportsMultipleCopies() ? copies : 1);
    // Opening the painter starts the first page, so its layout has to be set before that.
    printer.setPageLayout(PageLayoutOf(report.pages.front()));
    // Declared before the painter, so it is destroyed after it, also when an error is thrown.
    const PdfPageBuffers buffers; // the print system's pages go through the PDF engine too
    QPainter painter;
    // A printer that writes to a file may have no name; the message then gives the file.
    if (!painter.begin(&printer))
        throw Error(
            QStringLiteral("Errore durante la stampa: impossibile avviare la stampa su %1.")
                .arg(printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName()));
    // The first page is already open, and newPage before it would leave a blank sheet. The flag
    // sits outside the rounds, so that every further copy does start on a new page.
    bool first = true;
    for (int round = 0; round < rounds; ++round) {
        for (const PreparedPage &page : report.pages) {
            CheckEndRequest();
            if (!first) {
                // A new layout takes effect with the next newPage, so it is set just before; this
                // lets portrait and landscape pages share a job.
                printer.setPageLayout(PageLayoutOf(page));
                if (!printer.newPage()) {
                    // Drops the job before reporting, rather than leaving a partial one to be
                    // printed.
                    printer.abort();
                    throw Error(
                        QStringLiteral("Errore durante la stampa: pagina non accettata dalla stampante."));
                }
            }
            first = false;
            PaintPage(painter, report, page);
        }
    }
    // Ended explicitly because the painter's destructor would lose the result, and a failed job
    // would count as printed.
    if (!painter.end())
        throw Error(QStringLiteral("Errore durante la stampa: il lavoro non è stato completato."));
    return true;
}

} // namespace rep
