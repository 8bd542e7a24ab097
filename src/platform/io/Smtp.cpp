/*
 * Sends one mail through libcurl, blocking until the server has answered. SendMail checks
 * addresses and attachments before touching the network, sets up the connection, envelope, headers
 * and MIME parts, then runs the transfer. While it runs, libcurl reports each command and reply to
 * TraceRecipients, which passes progress on through Tell and notes a refused recipient in the
 * Recipients object. After a failure that note is preferred to the general text Italian gives for
 * the libcurl code.
 */
#include "platform/io/Smtp.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <curl/curl.h>
#include <memory>

namespace io {

namespace {

Q_LOGGING_CATEGORY(smtpLog, "v2k.smtp")

SmtpError Refused(const QString &text)
{
    return SmtpError(text);
}

// An address goes into a header and into an SMTP command line, so nothing in it may end either.
void CheckAddress(const QString &address, bool required)
{
    // A blank optional address means the field is not used, and SendMail then leaves out its
    // header.
    if (address.trimmed().isEmpty()) {
        if (required) throw Refused(QStringLiteral("Indirizzo di posta mancante."));
        return;
    }
    for (QChar c : address) {
        // Codes below 0x20 include CR and LF, which would start a new header or command. Comma and
        // semicolon are refused so that a field holds one address and not a list.
        if (c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u',' || c == u';')
            throw Refused(QStringLiteral("Indirizzo di posta non valido: ") + address);
    }
}

QString HeaderText(const QString &text)
{
    QString out = text;
    // A line break in the subject would begin another header line, so it becomes a blank.
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    bool ascii = true;
    for (QChar c : out)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) return out;
    // Headers carry ASCII only, so other text travels as one encoded word of its UTF-8 bytes:
    // "Però" becomes =?UTF-8?B?UGVyw7I=?=.
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(out.toUtf8().toBase64()) + QStringLiteral("?=");
}

// Used when no single recipient was refused. Only the codes with a distinct cause are listed; the
// remaining ones are told as a refused message, and the log holds the exact reason.
QString Italian(CURLcode code, const SmtpAccount &account)
{
    const QString server = account.host + u':' + QString::number(account.port);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Server di posta ") + account.host + QStringLiteral(" non trovato.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Impossibile connettersi al server di posta ") + server + u'.';
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Il server di posta ") + server + QStringLiteral(" non risponde.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Il server di posta non offre una connessione protetta.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Il certificato del server di posta non è valido o non è attendibile.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Impossibile stabilire una connessione protetta con il server di posta.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Il server di posta ha rifiutato nome utente o password.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Connessione con il server di posta interrotta.");
    case CURLE_READ_ERROR:
        return QStringLiteral("Impossibile leggere un allegato del messaggio.");
    default:
        return QStringLiteral("Il server di posta ha rifiutato il messaggio.");
    }
}

struct EasyDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct MimeDeleter {
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};
struct ListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// Owns a libcurl string list; the list copies each item, so temporaries may be passed.
class List {
public:
    void Append(const QByteArray &item)
    {
        curl_slist *grown = curl_slist_append(m_list.get(), item.constData());
        // On failure libcurl leaves the old list as it was, and m_list still owns and frees it.
        if (!grown) throw std::bad_alloc();
        // Once the list has an item, `grown` is the same head as before. The old pointer must be
        // released first, or reset would free the list just extended.
        m_list.release();
        m_list.reset(grown);
    }
    curl_slist *get() const { return m_list.get(); }

private:
    std::unique_ptr<curl_slist, ListDeleter> m_list;
};

// RFC 5322 date: English names whatever the locale, numeric zone.
QByteArray MailDate(const QDateTime &when)
{
    const int offset = when.offsetFromUtc() / 60;
    // The sign is taken off before dividing, so hours and minutes come out positive: -210 minutes
    // gives 3 and 30, written -0330, and +60 gives +0100.
    const int magnitude = offset < 0 ? -offset : offset;
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           (offset < 0 ? '-' : '+') + QByteArray::number(magnitude / 60).rightJustified(2, '0') +
           QByteArray::number(magnitude % 60).rightJustified(2, '0');
}

// What the server answered to the recipients, read from the commands and replies libcurl
// reports, so that a refusal names the address refused.
struct Recipients {
    // Empty when no RCPT reply is due, so that replies to other commands are not taken for a
    // recipient's.
    QByteArray awaiting; // the address of the RCPT command whose reply is due
    QString refused;     // the first address the server refused
    QByteArray reply;    // and its reply, for the log
    // The caller's progress, and the events already told (each once).
    const SmtpProgress *progress = nullptr;
    // One bit for each SmtpEvent, set once the event has been told.
    unsigned told = 0;
};

void Tell(Recipients &r, SmtpEvent event)
{
    const unsigned bit = 1u << static_cast<unsigned>(event);
    if (r.progress == nullptr || !*r.progress || (r.told & bit) != 0) return;
    // Marked before the call, so a callback that throws is not called again for the same event.
    r.told |= bit;
    // Nothing may unwind through libcurl.
    try {
        (*r.progress)(event);
    } catch (...) {
        qCWarning(smtpLog) << "SMTP progress callback failed";
    }
}

// libcurl's debug callback, run inside curl_easy_perform on the caller's thread. The data has no
// closing zero, hence the copy by size, and the return value must be 0.
int TraceRecipients(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto &r = *static_cast<Recipients *>(user);
    const QByteArray text(data, static_cast<qsizetype>(size));
    // The reply to STARTTLS also begins with 220; Tell drops that second one because Connected is
    // already marked.
    if (type == CURLINFO_HEADER_IN && text.startsWith("220")) Tell(r, SmtpEvent::Connected);
    if (type == CURLINFO_HEADER_OUT) {
        if (text.startsWith("STARTTLS")) Tell(r, SmtpEvent::Securing);
        if (text.startsWith("AUTH")) Tell(r, SmtpEvent::LoggingIn);
        if (text.startsWith("MAIL FROM:")) Tell(r, SmtpEvent::TransferStarted);
        // A new command means the wait for the previous recipient's reply is over.
        r.awaiting.clear();
        if (text.startsWith("RCPT TO:")) {
            // In "RCPT TO:<X>" the brackets are at 8 and 10, so mid(9, 1) gives X.
            const qsizetype open = text.indexOf('<'), close = text.indexOf('>', open + 1);
            if (open >= 0 && close > open) r.awaiting = text.mid(open + 1, close - open - 1);
        }
    } else if (type == CURLINFO_HEADER_IN && !r.awaiting.isEmpty() && text.size() >= 4) {
        // 4 is a temporary and 5 a permanent refusal, and both stop the mail. Only the first is
        // kept, as it is the one named to the user.
        if ((text.at(0) == '4' || text.at(0) == '5') && r.refused.isEmpty()) {
            r.refused = QString::fromUtf8(r.awaiting);
            r.reply = text.trimmed();
        }
        // "250-" goes on; the last line of a reply has a blank after its code.
        if (text.at(3) != '-') r.awaiting.clear();
    }
    return 0;
}

// Wrapped in angle brackets for the envelope commands.
QByteArray Envelope(const QString &address)
{
    return '<' + address.trimmed().toUtf8() + '>';
}

} // namespace

// what() gives the message in UTF-8, while Message() keeps the QString and needs no conversion
// back.
SmtpError::SmtpError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

void SendMail(const SmtpAccount &account, const SmtpMessage &message, const SmtpProgress &progress)
{
    CheckAddress(message.from, true);
    CheckAddress(message.to, true);
    CheckAddress(message.cc, false);
    CheckAddress(message.receiptTo, false);
    for (const QString &path : message.attachments) {
        // Checked up front so that a missing file is named before any connection; libcurl's later
        // read error would not say which one it was.
        if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
            throw Refused(QStringLiteral("Impossibile leggere l'allegato ") + path + u'.');
    }

    // Runs once in the process, at the first mail. The result is remembered, so if it failed each
    // later call throws below.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, EasyDeleter> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) throw Refused(QStringLiteral("Impossibile preparare l'invio della posta."));
    CURL *c = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};

    const QByteArray url = "smtp://" + account.host.toUtf8() + ':' + QByteArray::number(account.port);
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(account.caFile);
    const QByteArray from = Envelope(message.from);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(account.timeoutMs));
    // A server silent for the time-out ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds, rounded up: 5000 ms gives 5 and 1500 gives 2. Plain division would turn 500
    // into 0, which switches the check off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>((account.timeoutMs + 999) / 1000));
    // CURLUSESSL_ALL makes the transfer fail when the server offers no upgrade, rather than go on
    // unencrypted.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     static_cast<long>(account.startTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate match the host name; with USE_SSL off neither check comes into
    // play.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (!account.user.isEmpty()) curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    if (account.authenticate) curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());

    // libcurl keeps the pointer to this list and does not copy it, so it must live until the
    // transfer has ended. The same goes for `headers`.
    List recipients;
    recipients.Append(Envelope(message.to));
    if (!message.cc.trimmed().isEmpty()) recipients.Append(Envelope(message.cc));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    Recipients answered;
    answered.progress = &progress;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, TraceRecipients);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &answered);
    // Without verbose mode libcurl never calls the debug function, and both the progress and the
    // refused address would be lost.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    // These are the lines the reader sees. Delivery follows the envelope set above, so an address
    // placed only here would receive nothing.
    List headers;
    headers.Append("From: " + message.from.trimmed().toUtf8());
    headers.Append("To: " + message.to.trimmed().toUtf8());
    if (!message.cc.trimmed().isEmpty()) headers.Append("Cc: " + message.cc.trimmed().toUtf8());
    headers.Append("Subject: " + HeaderText(message.subject).toUtf8());
    headers.Append("Date: " + MailDate(QDateTime::currentDateTime()));
    if (!message.receiptTo.trimmed().isEmpty())
        headers.Append("Disposition-Notification-To: " + message.receiptTo.trimmed().toUtf8());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    curl_mimepart *body = curl_mime_addpart(mime.get());
    // Mail lines end in CRLF: "a" and "b" become "a\r\nb\r\n", and an empty body is a single CRLF.
    const QByteArray text = message.bodyLines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    curl_mime_data(body, text.constData(), static_cast<size_t>(text.size()));
    curl_mime_type(body, "text/plain; charset=utf-8");
    // Keeps accented letters within 7-bit ASCII and long lines within the length mail allows.
    curl_mime_encoder(body, "quoted-printable");
    for (const QString &path : message.attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        const QByteArray local = QFile::encodeName(path);
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        // Only the path is stored; the content is read during the transfer, so the file must stay
        // in place until then.
        curl_mime_filedata(part, local.constData());
        // Must follow curl_mime_filedata, which sets a file name of its own from the path and
        // would replace this one.
        curl_mime_filename(part, name.constData());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        // The log gets libcurl's own words; the password is never part of them.
        qCWarning(smtpLog) << "SMTP" << account.host << account.port << curl_easy_strerror(result)
                           << errorText << answered.reply;
        // Comes first because libcurl's code alone does not tell which address was refused.
        if (!answered.refused.isEmpty())
            throw Refused(QStringLiteral("Il server di posta ha rifiutato il destinatario ") +
                          answered.refused + u'.');
        throw Refused(Italian(result, account));
    }
    Tell(answered, SmtpEvent::TransferEnded);
}

} // namespace io
