#pragma once

#include <QString>

#include <optional>

namespace test {

// One of the FTP servers scripts/test starts for the remote transfer ("GRUPPO", "NIELSEN"),
// read from V2K_FTP_<name>_HOST, _USER, _PASSWORD and _ROOT. Tests skip when it is not running.
// Tests running side by side share a server, so each works in a folder of its own under the root.
struct FtpServer {
    QString host; // 127.0.0.1:port
    QString utente;
    QString password;
    QString radice; // the server's root on the local disk
};
std::optional<FtpServer> FtpServerDaAmbiente(const QString &nome);

// A new empty folder under the server's root; returns its name (no separators).
QString NuovaCartellaFtp(const FtpServer &server);

} // namespace test
