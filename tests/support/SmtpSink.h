#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace test {

// A local mail sink (tests/support/smtp_sink.py on Debian's aiosmtpd) for one test suite: a
// plain listener, and one that requires STARTTLS and the login utente / segreta, its certificate
// signed by a throw-away authority (CaFile()). OtherCaFile() trusts nothing the sink shows.
// Both refuse any recipient whose address starts with "rifiutato".
class SmtpSink {
public:
    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;

    int PlainPort() const { return m_plain; }
    int TlsPort() const { return m_tls; }
    QString CaFile() const;
    QString OtherCaFile() const;
    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort();

    struct Mail {
        QJsonObject envelope; // from, to (list), login
        QByteArray data;      // the message as received
    };
    // Every message accepted so far, in order.
    std::vector<Mail> Received() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_plain = 0;
    int m_tls = 0;
};

// The value of a header of a received message (unfolded), empty when absent.
QByteArray MailHeader(const QByteArray &data, const QByteArray &name);
// The decoded content of the attachment whose file name is given; null when there is none.
QByteArray MailAttachment(const QByteArray &data, const QString &fileName);
// The decoded first text part.
QString MailText(const QByteArray &data);

} // namespace test
