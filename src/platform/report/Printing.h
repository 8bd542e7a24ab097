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

// Names of the installed printers; an index into this list chooses the printer.
QStringList PrinterNames();
// Index of the system's default printer in PrinterNames(), -1 when there is none.
int DefaultPrinterIndex();

struct PrintOptions {
    int printerIndex = -1; // -1 or out of range: the default printer
    int copies = 1;        // 1 to 99
    Bin bin = Bin::Auto;
    QString title; // job name; the report's title when empty
};

// Prints on an installed printer. Throws rep::Error ("Errore durante la stampa ...") when no
// printer is installed or the job cannot start. A report without pages prints nothing.
void PrintReport(const PreparedReport &report, const PrintOptions &options);
// Prints on the given printer (a PDF-file printer, for one) after applying the options.
void PrintReport(const PreparedReport &report, QPrinter &printer, const PrintOptions &options);

} // namespace rep
