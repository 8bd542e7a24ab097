// Outgoing mail against a local sink: what the server receives, the verified upgrade to TLS,
// the login, and every failure reported in Italian with nothing delivered.

#include "platform/io/Smtp.h"
#include "support/SmtpSink.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One sink serves the whole suite and keeps the mails of earlier tests, so each test notes how
// many there are before sending and checks the difference. The temporary folder is made anew for
// each test.
class SmtpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_sink = std::make_unique<test::SmtpSink>(); }
    static void TearDownTestSuite() { s_sink.reset(); }

    io::SmtpAccount Plain() const
    {
        io::SmtpAccount account;
        account.host = QStringLiteral("127.0.0.1");
        account.port = s_sink->PlainPort();
        return account;
    }
    // Starts from Plain() and changes what an encrypted login needs: the TLS port, the sink's own
    // CA file and the credentials. The failure test relies on this account working as it stands,
    // since each of its cases then spoils one thing.
    io::SmtpAccount Secure() const
    {
        io::SmtpAccount account = Plain();
        account.port = s_sink->TlsPort();
        account.startTls = true;
        account.caFile = s_sink->CaFile();
        account.user = QStringLiteral("utente");
        account.password = QStringLiteral("segreta");
        account.authenticate = true;
        return account;
    }
    io::SmtpMessage Message(const QStringList &attachments = {}) const
    {
        io::SmtpMessage message;
        message.from = QStringLiteral("ditta@example.it");
        message.to = QStringLiteral("cliente@example.it");
        message.subject = QStringLiteral("Documenti");
        message.bodyLines = {QStringLiteral("Invio documenti in corso:")};
        message.attachments = attachments;
        return message;
    }

    // Static because the suite-level setup and teardown run without a fixture object.
    static std::unique_ptr<test::SmtpSink> s_sink;
    QTemporaryDir m_dir;
};

std::unique_ptr<test::SmtpSink> SmtpTest::s_sink;

TEST_F(SmtpTest, PlainMessageCarriesHeadersCopyReceiptBodyAndBinaryAttachments)
{
    // The address, the '#' marks and the space are part of the file name, which must come through
    // whole as the attachment's name.
    const QString pdf = m_dir.filePath(QStringLiteral("cliente@example.it#C#Fattura 12_2026.pdf"));
    QByteArray binary;
    // 3000 bytes counting from 0 to 255 over and over include NUL, CR and LF, so any line-ending
    // conversion or text handling on the way would show.
    for (int i = 0; i < 3000; ++i)
        binary += char(i % 256);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(binary);
    // Closing flushes the data to disk; without it SendMail could read a short file.
    file.close();

    io::SmtpMessage message = Message({pdf});
    message.cc = QStringLiteral("ufficio@example.it");
    message.receiptTo = message.from;
    message.bodyLines << QStringLiteral("Fattura 12_2026.pdf") << QStringLiteral("Più righe, città");
    const size_t before = s_sink->Received().size();
    io::SendMail(Plain(), message);

    const auto mails = s_sink->Received();
    // Two recipients still make one mail. The assertion is fatal because back() on an empty list
    // would be undefined.
    ASSERT_EQ(mails.size(), before + 1);
    const auto &mail = mails.back();
    EXPECT_EQ(mail.envelope.value("from").toString(), "ditta@example.it");
    // The copy address must be an envelope recipient too: a Cc header by itself delivers nothing.
    EXPECT_EQ(mail.envelope.value("to").toArray(),
              QJsonArray({QStringLiteral("cliente@example.it"), QStringLiteral("ufficio@example.it")}));
    EXPECT_EQ(test::MailHeader(mail.data, "From"), "ditta@example.it");
    EXPECT_EQ(test::MailHeader(mail.data, "To"), "cliente@example.it");
    EXPECT_EQ(test::MailHeader(mail.data, "Cc"), "ufficio@example.it");
    EXPECT_EQ(test::MailHeader(mail.data, "Subject"), "Documenti");
    EXPECT_EQ(test::MailHeader(mail.data, "Disposition-Notification-To"), "ditta@example.it");
    EXPECT_FALSE(test::MailHeader(mail.data, "Date").isEmpty());
    EXPECT_EQ(test::MailText(mail.data),
              QStringLiteral("Invio documenti in corso:\r\nFattura 12_2026.pdf\r\nPiù righe, città\r\n"));
    EXPECT_EQ(test::MailAttachment(mail.data, QStringLiteral("cliente@example.it#C#Fattura 12_2026.pdf")),
              binary);
}

TEST_F(SmtpTest, StartTlsWithLoginDeliversOnlyToAVerifiedServer)
{
    const size_t before = s_sink->Received().size();
    std::vector<io::SmtpEvent> events;
    io::SendMail(Secure(), Message(), [&](io::SmtpEvent e) { events.push_back(e); });
    const auto mails = s_sink->Received();
    ASSERT_EQ(mails.size(), before + 1);
    EXPECT_EQ(mails.back().envelope.value("login").toString(), "utente");
    // Each step told once, in order, the server's second greeting after STARTTLS included.
    EXPECT_EQ(events, (std::vector<io::SmtpEvent>{io::SmtpEvent::Connected, io::SmtpEvent::Securing,
                                                  io::SmtpEvent::LoggingIn, io::SmtpEvent::TransferStarted,
                                                  io::SmtpEvent::TransferEnded}));
}

TEST_F(SmtpTest, FailuresAreReportedInItalianAndDeliverNothing)
{
    struct Case {
        const char *what;
        std::function<void(io::SmtpAccount &, io::SmtpMessage &)> change;
        const char *message;
    };
    // Each case changes one thing in a working account or message. On the plain port startTls
    // stays set, so the client must give up rather than send in the clear. The address with a line
    // break would, if written out as it is, add a second RCPT command.
    const std::vector<Case> cases = {
        {"certificate of an authority not trusted", [](auto &a, auto &) { a.caFile = s_sink->OtherCaFile(); },
         "Il certificato del server di posta non è valido o non è attendibile."},
        {"system store only", [](auto &a, auto &) { a.caFile.clear(); },
         "Il certificato del server di posta non è valido o non è attendibile."},
        {"wrong password", [](auto &a, auto &) { a.password = QStringLiteral("sbagliata"); },
         "Il server di posta ha rifiutato nome utente o password."},
        {"password held back without authentication", [](auto &a, auto &) { a.authenticate = false; },
         "Il server di posta ha rifiutato nome utente o password."},
        {"server without STARTTLS", [](auto &a, auto &) { a.port = s_sink->PlainPort(); },
         "Il server di posta non offre una connessione protetta."},
        {"server down", [](auto &a, auto &) { a.port = test::SmtpSink::ClosedPort(); },
         "Impossibile connettersi al server di posta 127.0.0.1:"},
        {"line break in an address",
         [](auto &, auto &m) { m.to = QStringLiteral("a@b.it\r\nRCPT TO:<x@y.it>"); },
         "Indirizzo di posta non valido: "},
        {"missing attachment",
         [](auto &, auto &m) { m.attachments = {QStringLiteral("/nessuna/cartella/x.pdf")}; },
         "Impossibile leggere l'allegato /nessuna/cartella/x.pdf."},
    };
    for (const Case &k : cases) {
        io::SmtpAccount account = Secure();
        io::SmtpMessage message = Message();
        k.change(account, message);
        const size_t before = s_sink->Received().size();
        try {
            io::SendMail(account, message);
            // This failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << k.what << ": sent";
        } catch (const io::SmtpError &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(k.message))) << k.what << ": " << e.what();
        }
        // Counted after the error as well: a failure raised once the sink had accepted the mail
        // would leave the count one higher.
        EXPECT_EQ(s_sink->Received().size(), before) << k.what;
    }
}

} // namespace
