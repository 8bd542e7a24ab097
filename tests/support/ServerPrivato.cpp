/*
 * Runs a Firebird server of its own from a temporary root folder. The constructor saves the
 * environment variables, prepares the folder and configuration, creates the security database with
 * isql-fb, starts the server through Avvia, and only then publishes its address and login. Any
 * failing step leaves its reason in m_errore and the variables untouched. Uccidi and Avvia may
 * then be called in turn, since folder, port and password stay the same. The destructor kills the
 * server and puts the variables back.
 */
#include "ServerPrivato.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

// The order is shared with m_precedenti and with the three qputenv calls of the constructor:
// server, user, password.
const char *const kVariabili[3] = {"V2K_FB_SERVER", "V2K_FB_SERVER_USER", "V2K_FB_SERVER_PASSWORD"};

// The package's own files (messages, plugins, character sets) in their architecture's folder.
QString CartellaFirebird()
{
    // The architecture folder differs between machines, so each one is tried until firebird.msg is
    // found. An empty result means no installation to the constructor.
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = lib.filePath(arch + QStringLiteral("/firebird/3.0"));
        if (QFileInfo::exists(path + QStringLiteral("/firebird.msg"))) return path;
    }
    return {};
}

QProcessEnvironment Ambiente(const QString &root)
{
    // isql-fb and the server both run with this environment, so they read the same firebird.conf
    // and share one lock folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
    return env;
}

// A port of 127.0.0.1 that nobody listens on now (0 when there is none), or whether a server
// accepts connections on `port`.
int PortaLibera()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The port is left at 0 in the address, so the kernel picks a free one, and getsockname reads
    // which.
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0) ::close(s);
    return port;
}

bool Risponde(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    // Only the TCP connection is tried, with no Firebird login, and it is closed at once.
    const bool connected =
        s >= 0 && ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (s >= 0) ::close(s);
    return connected;
}

bool Scrivi(const QString &path, const QByteArray &testo)
{
    QFile file(path);
    // A short write counts as a failure; empty content is valid and leaves an empty file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(testo) == testo.size();
}

} // namespace

ServerPrivato::ServerPrivato()
{
    // Saved before the first early return, because the destructor restores the variables even
    // after a failed start. A variable that was not set stays without a value, which is different
    // from one set to empty.
    for (int i = 0; i < 3; ++i)
        if (qEnvironmentVariableIsSet(kVariabili[i])) m_precedenti[i] = qgetenv(kVariabili[i]);
    const QString packaged = CartellaFirebird();
    if (!m_root.isValid() || packaged.isEmpty()) {
        m_errore = QStringLiteral("Firebird 3 non è installato");
        return;
    }
    const QString root = m_root.path();
    QDir().mkpath(root + QStringLiteral("/lock"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    for (const char *item :
         {"plugins", "intl", "UDF", "lib", "firebird.msg", "plugins.conf", "fbtrace.conf"}) {
        const QString source = packaged + QLatin1Char('/') + QLatin1String(item);
        // Links are enough, as these files are only shared with the package; firebird.conf and
        // databases.conf are written below instead.
        if (QFileInfo::exists(source)) QFile::link(source, root + QLatin1Char('/') + QLatin1String(item));
    }
    // Up to 16 hexadecimal digits, so the password needs no escaping inside the quoted SQL text.
    const QString password = QString::number(QRandomGenerator::global()->generate64(), 16);
    const int porta = PortaLibera();
    if (porta == 0) {
        m_errore = QStringLiteral("Nessuna porta libera");
        return;
    }
    m_porta = QString::number(porta);
    const QString security = root + QStringLiteral("/security3.fdb");
    // The configuration must exist before isql-fb starts: it names the security database, at the
    // very path where the script creates it, so the new user lands there.
    if (!Scrivi(root + QStringLiteral("/databases.conf"), {}) ||
        !Scrivi(root + QStringLiteral("/firebird.conf"),
                QStringLiteral("SecurityDatabase = %1\nUdfAccess = None\nRemoteBindAddress = 127.0.0.1\n"
                               "RemoteServicePort = %2\n")
                    .arg(security, m_porta)
                    .toUtf8())) {
        m_errore = QStringLiteral("Impossibile scrivere la configurazione in %1").arg(root);
        return;
    }
    QProcess isql;
    isql.setProcessEnvironment(Ambiente(root));
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    // The path has no host part, so isql-fb opens the database itself, with no server running yet.
    isql.write(QStringLiteral("create database '%1' user 'SYSDBA';\n"
                              "create user SYSDBA password '%2' using plugin Srp;\ncommit;\n")
                   .arg(security, password)
                   .toUtf8());
    // End of input makes isql-fb finish; without it the wait below would run to its limit of 60
    // seconds.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        m_errore = QStringLiteral("Database di sicurezza non creato: ") + QString::fromUtf8(isql.readAll());
        return;
    }
    if (!Avvia()) return;
    qputenv(kVariabili[0], QStringLiteral("127.0.0.1/%1").arg(m_porta).toUtf8());
    qputenv(kVariabili[1], "SYSDBA");
    qputenv(kVariabili[2], password.toUtf8());
}

ServerPrivato::~ServerPrivato()
{
    // The server has to be gone before the members are destroyed, since m_root then deletes the
    // folder it works in.
    Uccidi();
    for (int i = 0; i < 3; ++i) {
        if (m_precedenti[i])
            qputenv(kVariabili[i], *m_precedenti[i]);
        else
            qunsetenv(kVariabili[i]);
    }
}

void ServerPrivato::Uccidi()
{
    const pid_t pid = pid_t(m_server.processId());
    if (m_server.state() == QProcess::NotRunning || pid <= 0) return; // never kill(0): the process group
    ::kill(pid, SIGKILL);
    // The wait also lets QProcess notice the end, which Avvia needs before it can start the
    // process again.
    m_server.waitForFinished(30000);
}

bool ServerPrivato::Avvia()
{
    const QString root = m_root.path();
    m_server.setProcessEnvironment(Ambiente(root));
    // Append keeps the output of earlier runs across a restart.
    m_server.setStandardOutputFile(root + QStringLiteral("/server.out"), QIODevice::Append);
    m_server.setStandardErrorFile(root + QStringLiteral("/server.out"), QIODevice::Append);
    m_server.start(QStringLiteral("/usr/sbin/firebird"), {});
    // This tells only that the process exists, not that it listens.
    if (!m_server.waitForStarted(30000)) {
        m_errore = QStringLiteral("Server non avviato: ") + m_server.errorString();
        return false;
    }
    // The server says nothing when it listens: it is ready once it accepts a connection.
    QElapsedTimer attesa;
    attesa.start();
    while (m_server.state() == QProcess::Running && attesa.elapsed() < 30000) {
        if (Risponde(m_porta.toInt())) {
            // Avviato also requires an empty error, so the reason of an earlier failed start must
            // not survive a good one.
            m_errore.clear();
            return true;
        }
        QThread::msleep(20);
    }
    QFile log(root + QStringLiteral("/server.out"));
    log.open(QIODevice::ReadOnly);
    m_errore = QStringLiteral("Il server non risponde sulla porta %1: %2")
                   .arg(m_porta, QString::fromUtf8(log.readAll()));
    // A server that runs without answering is not left behind.
    Uccidi();
    return false;
}

} // namespace test
