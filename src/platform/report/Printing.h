#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

namespace rep {

class PreparedReport;

// Paper bins, numbered as the report settings store them.
enum class Bin {
    First = 0,
    Upper = 1,
    Lower = 2,
    Middle = 3,
    Manual = 4,
    Envelope = 5,
    EnvManual = 6,
    Auto = 7,
    Tractor = 8,
    SmallFormat = 9,
    LargeFormat = 10,
    LargeCapacity = 11,
    Cassette = 12,
    Last = 13,
};

// The 14 bin names in the order of the print manager's list.
QStringList BinNames();
// The bin of a list position; a position outside the list gives Auto.
Bin BinAt(int index);

// The print targets: the installed printers, then a PDF file (Qt's PDF output), so that a
// report can always be printed. An index into this list chooses the target.
QStringList PrinterNames();
QString PdfTargetName(); // "Stampa su file (PDF)"
bool IsPdfTarget(int index);
// Index of the system's default printer in PrinterNames(); the first printer when none is the
// default, the PDF file when no printer is installed.
int DefaultPrinterIndex();
// Index of the target a printer set up by the user stands for, -1 when it is not listed.
int PrinterIndexOf(const QPrinter &printer);
// Where the PDF file target proposes to write a report: its title, in the user's documents folder
// (made when missing), else in the home folder.
QString ProposedPdfFile(const QString &title);

struct PrintOptions {
    int printerIndex = -1; // -1 or out of range: the default target
    int copies = 1;        // 1 to 99
    Bin bin = Bin::Auto;
    QString title; // job name; the report's title when empty
    // The chosen target by its name in PrinterNames(); when given it decides, as the printers
    // installed may have changed since the list was shown (the index would then name another).
    QString target;
};

// Prints on the chosen target. The PDF file target first asks for the file name (ui::SaveFileName)
// and prints nothing when the user cancels. Throws rep::Error ("Errore durante la stampa ...")
// when the job cannot start. A report without pages prints nothing. True when the job was made.
bool PrintReport(const PreparedReport &report, const PrintOptions &options);
// Prints on the given printer (a PDF-file printer, for one) after applying the options.
bool PrintReport(const PreparedReport &report, QPrinter &printer, const PrintOptions &options);

} // namespace rep
