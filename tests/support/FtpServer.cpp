/*
 * Finds a test FTP server through environment variables and makes separate folders under its root
 * on the local disk.
 */
#include "support/FtpServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace test {

std::optional<FtpServer> FtpServerDaAmbiente(const QString &nome)
{
    // With nome "GRUPPO" and campo "HOST" this reads V2K_FTP_GRUPPO_HOST; an unset variable gives
    // an empty string.
    auto valore = [&](const char *campo) {
        return qEnvironmentVariable(QStringLiteral("V2K_FTP_%1_%2").arg(nome, QLatin1String(campo)).toUtf8());
    };
    FtpServer server{valore("HOST"), valore("USER"), valore("PASSWORD"), valore("ROOT")};
    // User and password may be empty; only the host and an existing root are required.
    if (server.host.isEmpty() || server.radice.isEmpty() || !QDir(server.radice).exists())
        return std::nullopt;
    return server;
}

QString NuovaCartellaFtp(const FtpServer &server)
{
    QTemporaryDir cartella(QDir(server.radice).filePath(QStringLiteral("prova-XXXXXX")));
    // Otherwise the folder would be deleted when `cartella` goes out of scope at the return.
    cartella.setAutoRemove(false);
    return QDir(cartella.path()).dirName();
}

} // namespace test
