#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace test {

// A Firebird server of the test's own, for a test that kills the server: never the shared one
// named by V2K_FB_SERVER. It runs as the current user with its own configuration, lock folder
// and security database (SYSDBA with a password made here) on a free port of 127.0.0.1. While
// the object lives, V2K_FB_SERVER and its user and password name this server, so that
// ServerAlias, MakeServerDatabase and the workstations reach it; they are put back afterwards.
class ServerPrivato {
public:
    ServerPrivato();
    ~ServerPrivato();
    ServerPrivato(const ServerPrivato &) = delete;
    ServerPrivato &operator=(const ServerPrivato &) = delete;

    // Whether it answers; when it does not, Errore() says why.
    bool Avviato() const { return m_server.state() == QProcess::Running && m_errore.isEmpty(); }
    const QString &Errore() const { return m_errore; }
    // Kills the server as a crash would (SIGKILL) and waits for it to end.
    void Uccidi();
    // Starts it again on the same port, with the same databases; true once it answers.
    bool Avvia();

private:
    QTemporaryDir m_root;
    QString m_porta;
    QProcess m_server;
    QString m_errore;
    std::optional<QByteArray> m_precedenti[3];
};

} // namespace test
