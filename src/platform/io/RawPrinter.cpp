/*
 * Drives one raw print job over either a CUPS queue or, when the printer name is an absolute path,
 * a device node or file. BeginDoc climbs the states through Open and StartDocument, the text and
 * page methods all end in WriteBuffer, and EndDoc or AbortDoc climbs back down. m_state records
 * which steps are done, and m_cups holds the handles from state 1 upward. Below that level an open
 * QFile marks the device case; otherwise the HTTP connection and the job number are used.
 */
#include "platform/io/RawPrinter.h"

#include "platform/core/Motivo.h"
#include "platform/io/FixedWidth.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cups/cups.h>

namespace io {

// The open destination: a CUPS queue with its job, or a file or device node.
struct RawPrinter::Cups {
    // Owned here: cupsGetNamedDest returns a single entry, hence the count of 1 when it is freed.
    cups_dest_t *dest = nullptr;
    http_t *http = nullptr;
    // Above 0 only while there is a job that Cancel could still remove from the queue.
    int job = 0;
    QFile file;

    ~Cups()
    {
        if (http) httpClose(http);
        if (dest) cupsFreeDests(1, dest);
    }
};

namespace {

// The print service's last failure in Italian; its own text (in English) is only logged.
QString MotivoCups()
{
    return MotivoStampa(cupsLastError(), QString::fromUtf8(cupsLastErrorString()));
}

} // namespace

QString MotivoStampa(int stato, const QString &testo)
{
    // A status not listed here is judged by the service's own text, which CausaDiTesto sorts into
    // a cause.
    switch (ipp_status_t(stato)) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("la stampante non esiste");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        return TestoCausa(Causa::Permesso);
    case IPP_STATUS_ERROR_BUSY:
        return QStringLiteral("la stampante è occupata");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("la stampante non accetta lavori");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("la stampante non accetta documenti di questo formato");
    default:
        return TestoCausa(CausaDiTesto(testo));
    }
}

// For "  Cassa,raw,LPT1" the comma is at 7, the left part is "  Cassa", two blanks are skipped and
// "Cassa" remains. Only spaces are skipped, not tabs, and a name made of blanks comes out empty.
QString ExtractPrinterName(const QString &description)
{
    const qsizetype comma = description.indexOf(QLatin1Char(','));
    QString name = comma < 0 ? description : description.left(comma);
    qsizetype blanks = 0;
    while (blanks < name.size() && name.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return name.mid(blanks);
}

RawPrinter::RawPrinter() = default;

RawPrinter::~RawPrinter()
{
    if (m_state > 0) AbortDoc();
}

bool RawPrinter::Fail(const QString &cause)
{
    const QString name = PrinterName.isEmpty() ? QStringLiteral("predefinita") : PrinterName;
    m_error = QStringLiteral("Stampante %1: %2").arg(name, cause);
    return false;
}

bool RawPrinter::Fail(const QString &cause, const QString &original, std::optional<Causa> causa)
{
    const QString name = PrinterName.isEmpty() ? QStringLiteral("predefinita") : PrinterName;
    m_error = ConMotivo(QStringLiteral("Stampante %1: %2").arg(name, cause), original, causa);
    return false;
}

// CUPS keeps only its latest error, so this has to run before another CUPS call replaces the one
// being reported.
bool RawPrinter::FailCups(const QString &cause)
{
    const QString name = PrinterName.isEmpty() ? QStringLiteral("predefinita") : PrinterName;
    m_error = QStringLiteral("Stampante %1: %2: %3.").arg(name, cause, MotivoCups());
    qWarning().noquote() << m_error << "-" << QString::fromUtf8(cupsLastErrorString());
    return false;
}

bool RawPrinter::IsDevicePath() const
{
    // A queue name cannot be mistaken for a path, since CUPS allows no slash in it.
    return QDir::isAbsolutePath(PrinterName);
}

bool RawPrinter::UseDefaultPrinter()
{
    m_error.clear();
    // cupsGetNamedDest without a name follows LPDEST, PRINTER, the user's lpoptions and then
    // the scheduler's default (CUPS_SERVER names the scheduler).
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    // The name is copied out before the entry that holds it is freed.
    const QString description = dest ? QString::fromUtf8(dest->name) : QString();
    if (dest) cupsFreeDests(1, dest);
    PrinterName = ExtractPrinterName(description);
    if (PrinterName.isEmpty()) return FailCups(QStringLiteral("nessuna stampante predefinita"));
    return true;
}

bool RawPrinter::Open()
{
    m_cups = std::make_unique<Cups>();
    if (IsDevicePath()) {
        m_cups->file.setFileName(PrinterName);
        // Append keeps what a plain file already holds, and Unbuffered hands each write to the
        // device at once instead of collecting it.
        if (!m_cups->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            // Taken before the reset, which destroys the file and its error text with it.
            const QString original = m_cups->file.errorString();
            m_cups.reset();
            return Fail(QStringLiteral("impossibile aprire il dispositivo"), original);
        }
        return true;
    }
    const QByteArray name = PrinterName.toUtf8();
    m_cups->dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!m_cups->dest) {
        m_cups.reset();
        return FailCups(QStringLiteral("stampante non trovata"));
    }
    // A blocking connection (the 1) that gives up after 30000 ms; one connection then serves the
    // whole job.
    m_cups->http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!m_cups->http) {
        m_cups.reset();
        return FailCups(QStringLiteral("servizio di stampa non raggiungibile"));
    }
    return true;
}

bool RawPrinter::StartDocument()
{
    // A device has no job to create: bytes can follow as soon as it is open.
    if (m_cups->file.isOpen()) return true;
    const QByteArray name = PrinterName.toUtf8();
    const QByteArray title = DocumentTitle.toUtf8();
    // The job number is kept from here on, so that a failure in a later step can still cancel the
    // job.
    m_cups->job = cupsCreateJob(m_cups->http, name.constData(), title.constData(), 0, nullptr);
    if (m_cups->job <= 0) return FailCups(QStringLiteral("lavoro di stampa rifiutato"));
    if (cupsStartDocument(m_cups->http, name.constData(), m_cups->job, title.constData(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        // Reported before Cancel, whose own CUPS call would replace the error to be shown.
        FailCups(QStringLiteral("documento di stampa rifiutato"));
        Cancel();
        return false;
    }
    return true;
}

bool RawPrinter::FinishDocument()
{
    if (m_cups->file.isOpen())
        return m_cups->file.flush() ||
               Fail(QStringLiteral("stampa non completata"), m_cups->file.errorString());
    const QByteArray name = PrinterName.toUtf8();
    // Statuses up to this one count as success. On a failure the job number stays set, so AbortDoc
    // can still cancel the job.
    if (cupsFinishDocument(m_cups->http, name.constData()) > IPP_STATUS_OK_CONFLICTING)
        return FailCups(QStringLiteral("stampa non completata"));
    m_cups->job = 0;
    return true;
}

void RawPrinter::Cancel()
{
    // Nothing to do for a device, whose bytes are already out, or when no job was created.
    if (!m_cups || m_cups->file.isOpen() || m_cups->job <= 0) return;
    const QByteArray name = PrinterName.toUtf8();
    cupsCancelJob2(m_cups->http, name.constData(), m_cups->job, 0);
    m_cups->job = 0;
}

void RawPrinter::Close()
{
    m_cups.reset();
}

// Each step is taken only from the state below it, and a failure leaves the state reached. If
// StartDocument fails the state stays 1, and the next call tries the document again without
// reopening the destination. With a page already open it returns true at once.
bool RawPrinter::BeginDoc()
{
    m_error.clear();
    if (m_state == 0) {
        if (PrinterName.isEmpty() && !UseDefaultPrinter()) return false;
        if (!Open()) return false;
        m_state = 1;
    }
    if (m_state == 1) {
        if (!StartDocument()) return false;
        m_state = 2;
    }
    if (m_state == 2) m_state = 3; // a raw document has no page calls
    return m_state == 3;
}

bool RawPrinter::EndDoc()
{
    m_error.clear();
    if (m_state == 3) m_state = 2;
    if (m_state == 2) {
        // On a failure the state stays 2 and the destination stays open: the caller may call
        // EndDoc again or give up with AbortDoc.
        if (!FinishDocument()) return false;
        m_state = 1;
    }
    if (m_state == 1) {
        Close();
        m_state = 0;
    }
    return m_state == 0;
}

// m_error is left alone, so the message of the failure that led here can still be read afterwards.
bool RawPrinter::AbortDoc()
{
    if (m_state > 1) {
        Cancel();
        m_state = 1;
    }
    if (m_state == 1) {
        Close();
        m_state = 0;
    }
    return m_state == 0;
}

qint64 RawPrinter::WriteBuffer(const char *data, qint64 count)
{
    if (m_state != 3 || count <= 0) return 0;
    if (m_cups->file.isOpen()) {
        const qint64 written = m_cups->file.write(data, count);
        // A short write also counts as a failure, yet the bytes that did go out are returned; the
        // -1 of a failed write becomes 0.
        if (written != count) Fail(QStringLiteral("scrittura non riuscita"), m_cups->file.errorString());
        return qMax<qint64>(written, 0);
    }
    if (cupsWriteRequestData(m_cups->http, data, size_t(count)) != HTTP_STATUS_CONTINUE) {
        FailCups(QStringLiteral("scrittura non riuscita"));
        return 0;
    }
    return count;
}

bool RawPrinter::Write(const QString &text)
{
    const QByteArray bytes = ToWindows1252(text);
    // Empty text gives true in any state, since no bytes were asked for and none were written.
    return WriteBuffer(bytes.constData(), bytes.size()) == bytes.size();
}

bool RawPrinter::WriteLine(const QString &text)
{
    QByteArray bytes = ToWindows1252(text);
    // The length is given because these are raw bytes: "AB" goes out as 41 42 0A 0D, four bytes.
    bytes.append("\x0A\x0D", 2);
    return WriteBuffer(bytes.constData(), bytes.size()) == bytes.size();
}

bool RawPrinter::NewPage()
{
    // Only the byte is sent; m_state stays 3, so writing goes on at once on the next page.
    return WriteBuffer("\x0C", 1) == 1;
}

} // namespace io
