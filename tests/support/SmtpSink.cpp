/*
 * Starts a Python mail sink as a child process and reads back what it received, with helpers that
 * pick headers, attachments and text out of a raw message. The constructor returns only once both
 * ports are known and throws otherwise. The sink and this class share the temporary folder:
 * certificates and accepted messages are read from it.
 */
#include "support/SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <stdexcept>

#include "support/TestPaths.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

SmtpSink::SmtpSink()
{
    const QString script = QDir(test::SupportDir()).filePath(QStringLiteral("smtp_sink.py"));
    // Errors of the sink go straight to the test's own error output, leaving standard output for
    // the line with the ports.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), {script, m_folder.path()});
    if (!m_process.waitForStarted(30000)) throw std::runtime_error("the mail sink did not start");
    // The sink prints its ports once both listen; making its keys takes a moment.
    while (!m_process.canReadLine()) {
        // Data may arrive without a full line, hence the loop; the limit applies to each wait, not
        // to the sum.
        if (!m_process.waitForReadyRead(60000)) throw std::runtime_error("the mail sink gave no ports");
    }
    const QJsonObject ports = QJsonDocument::fromJson(m_process.readLine()).object();
    // A missing key or unreadable JSON gives 0, which the check below turns into an exception.
    m_plain = ports.value(QStringLiteral("plain")).toInt();
    m_tls = ports.value(QStringLiteral("tls")).toInt();
    if (m_plain == 0 || m_tls == 0) throw std::runtime_error("the mail sink gave no ports");
}

SmtpSink::~SmtpSink()
{
    // Closing its input is the only request to stop that the sink gets; after 10 seconds it is
    // killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString SmtpSink::CaFile() const
{
    return m_folder.filePath(QStringLiteral("ca.pem"));
}
QString SmtpSink::OtherCaFile() const
{
    return m_folder.filePath(QStringLiteral("other-ca.pem"));
}

int SmtpSink::ClosedPort()
{
    // Bound and closed without listening: connecting there is refused at once.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr *>(&address), size);
    // The bind asked for port 0, so the number the kernel chose is read back here.
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

std::vector<SmtpSink::Mail> SmtpSink::Received() const
{
    std::vector<Mail> mails;
    const QDir dir(m_folder.filePath(QStringLiteral("mail")));
    // The envelope is written last and renamed into place, so a message with one is whole.
    for (int n = 1;; ++n) {
        QFile envelope(dir.filePath(QString::number(n) + QStringLiteral(".json")));
        QFile data(dir.filePath(QString::number(n) + QStringLiteral(".eml")));
        // Messages are numbered from 1 without gaps, so the first missing pair ends the list.
        if (!envelope.open(QIODevice::ReadOnly) || !data.open(QIODevice::ReadOnly)) break;
        mails.push_back({QJsonDocument::fromJson(envelope.readAll()).object(), data.readAll()});
    }
    return mails;
}

namespace {

QByteArray Unfolded(const QByteArray &data)
{
    // A line break followed by a blank or tab continues a header, so a file name on a continuation
    // line can be found in one search.
    QByteArray out = data;
    out.replace("\r\n ", " ").replace("\r\n\t", " ");
    return out;
}

// The body of the part whose headers hold the marker, up to the next boundary.
QByteArray PartBody(const QByteArray &data, const QByteArray &marker)
{
    const qsizetype at = data.indexOf(marker);
    // A null result, which MailAttachment tells apart from an empty body.
    if (at < 0) return {};
    const qsizetype start = data.indexOf("\r\n\r\n", at);
    const qsizetype end = data.indexOf("\r\n--", start);
    // The blank line takes 4 bytes: with start 100 and end 150 the body is the 46 bytes from 104.
    return data.mid(start + 4, end - start - 4);
}

} // namespace

QByteArray MailHeader(const QByteArray &data, const QByteArray &name)
{
    // Only the headers before the first blank line count, so those of inner parts never match.
    const QByteArray head = Unfolded(data.left(data.indexOf("\r\n\r\n")));
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The colon belongs to the comparison, so asking for "To" does not find a longer name.
        // Case is ignored and the first match wins.
        if (trimmed.toLower().startsWith(QByteArray(name.toLower() + ":")))
            return trimmed.mid(name.size() + 1).trimmed();
    }
    return {};
}

QByteArray MailAttachment(const QByteArray &data, const QString &fileName)
{
    // The name must stand in quotes in the header, exactly as given.
    const QByteArray body = PartBody(Unfolded(data), "filename=\"" + fileName.toUtf8() + '"');
    if (body.isNull()) return {};
    return QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""));
}

QString MailText(const QByteArray &data)
{
    QByteArray body = PartBody(Unfolded(data), "text/plain");
    // Quoted-printable: soft breaks, then escapes.
    body.replace("=\r\n", "");
    QByteArray out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // An equals sign with fewer than two characters after it is copied as it is.
        if (body[i] == '=' && i + 2 < body.size()) {
            // Each escape gives one byte: "=C3=A8" becomes the two bytes of a single letter, which
            // is why UTF-8 is decoded only after the loop.
            out += char(body.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += body[i];
        }
    }
    return QString::fromUtf8(out);
}

} // namespace test
