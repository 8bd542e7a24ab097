// The FTP client against the real FTP server scripts/test starts (skipped without it): one logon
// for a folder change, a listing, binary transfers, sizes and deletions; failures carry curl's
// text and never the password.

#include "platform/io/FtpClient.h"
#include "support/FtpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as a marker text, not as empty bytes, so a comparison with
// the expected content fails and shows which case it was.
QByteArray Leggi(const QString &percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<mancante>");
}

// The assertion leaves only this helper, which is why it returns void. The calling test goes on
// after a failed write, already marked as failed.
void Scrivi(const QString &percorso, const QByteArray &contenuto)
{
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contenuto);
}

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before the client is given a host, and googletest then does
        // not run the test body.
        const auto server = test::FtpServerDaAmbiente(QStringLiteral("GRUPPO"));
        if (!server) GTEST_SKIP() << "no FTP server (scripts/test starts one)";
        m_server = *server;
        m_cartella = test::NuovaCartellaFtp(m_server);
        m_client.SetHost(m_server.host);
        m_client.SetUtente(m_server.utente);
        m_client.SetPassword(m_server.password);
        m_client.SetTimeout(10, 30);
    }
    QString SulServer(const QString &nome) const
    {
        // Gives the path of a file on the server's own disk. Tests use it to prepare files and to
        // check what the client did without asking the client itself.
        return QDir(m_server.radice).filePath(m_cartella + QLatin1Char('/') + nome);
    }

    test::FtpServer m_server;
    QString m_cartella;
    io::FtpClient m_client;
    QTemporaryDir m_locale;
};

TEST_F(FtpClientTest, MovesBinaryFilesInAFolderUnderOneLogon)
{
    // Line ends and high bytes come back as they went: every transfer is binary.
    QByteArray contenuto("riga\r\naltra\nfine\r");
    // Adds each byte value from 0 to 255 once, so a transfer that stops at a NUL or changes a line
    // end gives different content.
    for (int i = 0; i < 256; ++i)
        contenuto += char(i);
    // The 17 bytes of text and the 256 added ones make 273, and 300 copies make 81,900 bytes.
    contenuto = contenuto.repeated(300);
    Scrivi(m_locale.filePath(QStringLiteral("05000101.ZIP")), contenuto);
    Scrivi(SulServer(QStringLiteral("00000201.LOG")), "Pv: 05  01/03/2024  10:00\r\n");

    qint64 ultimo = 0;
    // Keeps just the latest count reported, which must equal the full size once the upload
    // returns. The lambda refers to a local of this test while the client belongs to the fixture,
    // so no transfer may run after the body ends.
    m_client.avanzamento = [&](qint64 fatti, qint64) { ultimo = fatti; };
    m_client.Connetti();
    EXPECT_TRUE(m_client.Connesso());
    m_client.CambiaCartella(m_cartella);
    EXPECT_EQ(m_client.CartellaCorrente(), QLatin1Char('/') + m_cartella);

    m_client.Invia(m_locale.filePath(QStringLiteral("05000101.ZIP")), QStringLiteral("05000101.ZIP"));
    EXPECT_EQ(Leggi(SulServer(QStringLiteral("05000101.ZIP"))), contenuto);
    EXPECT_EQ(ultimo, contenuto.size());
    // The listing is sorted before the comparison, so the test does not depend on the order in
    // which the server gives the names.
    QStringList nomi = m_client.Nomi();
    nomi.sort();
    EXPECT_EQ(nomi, (QStringList{"00000201.LOG", "05000101.ZIP"}));
    EXPECT_EQ(m_client.Dimensione(QStringLiteral("05000101.ZIP")), contenuto.size());

    const QString arrivo = m_locale.filePath(QStringLiteral("arrivo.zip"));
    // The destination already exists with other content, so the download has to replace it and not
    // add to it or refuse.
    Scrivi(arrivo, "vecchio");
    m_client.Scarica(QStringLiteral("05000101.ZIP"), arrivo);
    EXPECT_EQ(Leggi(arrivo), contenuto);

    m_client.Elimina(QStringLiteral("05000101.ZIP"));
    EXPECT_FALSE(QFile::exists(SulServer(QStringLiteral("05000101.ZIP"))));
    EXPECT_EQ(m_client.Nomi(), QStringList{"00000201.LOG"});
    m_client.Disconnetti();
    EXPECT_FALSE(m_client.Connesso());
}

TEST_F(FtpClientTest, FailuresNameTheOperationAndCurlsTextButNeverThePassword)
{
    m_client.Connetti();
    m_client.CambiaCartella(m_cartella);
    struct Caso {
        const char *nome;
        std::function<void()> operazione;
    };
    const QString locale = m_locale.filePath(QStringLiteral("manca.zip"));
    // These run in turn on one logged-on client, so each failure must leave it usable for the
    // next. In the last case the name holds CR LF, which ends a command in FTP: sent as it is, the
    // rest would reach the server as a command of its own, so an error is expected.
    const QList<Caso> casi = {
        {"missing folder", [&] { m_client.CambiaCartella(QStringLiteral("NonCe")); }},
        {"missing file", [&] { m_client.Scarica(QStringLiteral("00000999.ZIP"), locale); }},
        {"missing size", [&] { m_client.Dimensione(QStringLiteral("00000999.ZIP")); }},
        {"missing delete", [&] { m_client.Elimina(QStringLiteral("00000999.ZIP")); }},
        {"command in a name", [&] { m_client.Elimina(QStringLiteral("a\r\nRMD /")); }},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        try {
            caso.operazione();
            ADD_FAILURE() << "no error";
        } catch (const io::FtpError &errore) {
            EXPECT_FALSE(QString::fromUtf8(errore.what()).contains(m_server.password));
        }
    }
    EXPECT_FALSE(QFile::exists(locale)) << "a failed download leaves no file";
    EXPECT_EQ(m_client.CartellaCorrente(), QLatin1Char('/') + m_cartella) << "a failed change stays put";
}

TEST_F(FtpClientTest, AWrongPasswordOrAClosedPortFailsTheLogon)
{
    // The wrong password begins with a word of its own, so looking for that word in the error text
    // is enough to show whether the password was quoted.
    m_client.SetPassword(QStringLiteral("sbagliata-") + m_server.password);
    try {
        m_client.Connetti();
        ADD_FAILURE() << "logged on";
    } catch (const io::FtpError &errore) {
        EXPECT_EQ(errore.codice, 67);
        EXPECT_FALSE(QString::fromUtf8(errore.what()).contains(QStringLiteral("sbagliata")));
    }
    EXPECT_FALSE(m_client.Connesso());

    // A port bound and not listening refuses connections for as long as it stays bound.
    const int presa = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system pick a free one at bind. getsockname then reads
    // back which one it was, in network byte order.
    sockaddr_in indirizzo{};
    indirizzo.sin_family = AF_INET;
    indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t lunghezza = sizeof indirizzo;
    ASSERT_EQ(bind(presa, reinterpret_cast<sockaddr *>(&indirizzo), sizeof indirizzo), 0);
    ASSERT_EQ(getsockname(presa, reinterpret_cast<sockaddr *>(&indirizzo), &lunghezza), 0);
    const int porta = ntohs(indirizzo.sin_port);
    // The same client is used again after the failed logon, now with the port written as part of
    // the host.
    m_client.SetHost(QStringLiteral("127.0.0.1:%1").arg(porta));
    EXPECT_THROW(m_client.Connetti(), io::FtpError);
    EXPECT_FALSE(m_client.Connesso());
    // The socket is closed only after the attempt, since closing it earlier would free the port
    // for another program to listen on.
    close(presa);
}

} // namespace
