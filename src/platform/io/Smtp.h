#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// Outgoing mail by SMTP. One call sends one message and returns only once the server accepted
// it, so that a caller may delete what it attached; any failure throws with its cause in Italian.
namespace io {

struct SmtpAccount {
    QString host;
    int port = 25;
    QString user;
    // Given to the server only when authenticate is set.
    QString password;
    bool authenticate = false;
    // The connection is upgraded with STARTTLS and refused when the server cannot; the server's
    // certificate and host name are always verified.
    bool startTls = false;
    // A further certificate authority file in place of the system store; tests only.
    QString caFile;
    int timeoutMs = 5000;
};

struct SmtpMessage {
    QString from;
    QString to;
    // Empty for none.
    QString cc;
    QString subject;
    QStringList bodyLines;
    // When set, a read receipt is asked for, to this address.
    QString receiptTo;
    // Full paths; each is attached base64-encoded under its own file name.
    QStringList attachments;
};

class SmtpError : public std::runtime_error {
public:
    explicit SmtpError(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// What the client is doing, told as it happens so that a window can show it while the call
// blocks: the server greeted, the connection is being upgraded, the login is under way, the
// message is being handed over, and the server accepted it.
enum class SmtpEvent { Connected, Securing, LoggingIn, TransferStarted, TransferEnded };
using SmtpProgress = std::function<void(SmtpEvent)>;

// Throws SmtpError for an address holding line breaks or angle brackets, an unreadable
// attachment, and every failure of the connection, the login, the upgrade or the transfer.
// `progress`, when given, hears each event once, in order; TransferEnded only on success.
void SendMail(const SmtpAccount &account, const SmtpMessage &message, const SmtpProgress &progress = {});

} // namespace io
