#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// A print job that sends bytes to a printer unchanged: ESC/P text for dot-matrix printers on
// pre-printed forms. On CUPS the job is a raw document; a printer name that is an absolute path
// names a device node or file written directly instead.
//
// The job moves through four states, one step at a time: 0 closed, 1 destination open,
// 2 document started, 3 page open. Bytes are written only while a page is open; a write in any
// other state writes nothing. Every failure leaves a message naming the printer and the cause.
namespace io {

enum class Causa;

class RawPrinter {
public:
    RawPrinter();
    // A job still open is cancelled.
    ~RawPrinter();
    RawPrinter(const RawPrinter &) = delete;
    RawPrinter &operator=(const RawPrinter &) = delete;

    QString PrinterName;
    QString DocumentTitle;

    int State() const { return m_state; }
    // Why the last step failed, in Italian; empty after a success.
    const QString &LastError() const { return m_error; }

    // Takes the default destination as PrinterName; false when there is none.
    bool UseDefaultPrinter();
    // Steps up to an open page (using the default destination when PrinterName is empty);
    // true when a page is open.
    bool BeginDoc();
    // Steps down to closed, finishing the document; true when closed.
    bool EndDoc();
    // Cancels the job and closes; true when closed.
    bool AbortDoc();

    // Bytes written; 0 unless a page is open.
    qint64 WriteBuffer(const char *data, qint64 count);
    // The text in the Windows code page 1252; true when every byte went out.
    bool Write(const QString &text);
    // The text followed by LF CR (0x0A 0x0D).
    bool WriteLine(const QString &text);
    // A form feed (0x0C).
    bool NewPage();

private:
    bool Open();
    bool StartDocument();
    bool FinishDocument();
    void Cancel();
    void Close();
    bool Fail(const QString &cause);
    // The cause in Italian, the original text (a driver's or the C library's) to the log.
    bool Fail(const QString &cause, const QString &original, std::optional<Causa> causa = {});
    bool FailCups(const QString &cause);
    bool IsDevicePath() const;

    struct Cups;
    std::unique_ptr<Cups> m_cups;
    int m_state = 0;
    QString m_error;
};

// The name part of a "name,driver,port" printer description: the text before the first comma
// with leading blanks removed (all of it when there is no comma).
QString ExtractPrinterName(const QString &description);

// The Italian words for the print service's status `stato` (an IPP status code) and its own
// text `testo`: a queue that refuses jobs or is busy says so, never that a file is held.
QString MotivoStampa(int stato, const QString &testo);

} // namespace io
