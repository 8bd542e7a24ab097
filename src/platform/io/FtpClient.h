#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A plain FTP client for the shop network's group server and the market-research server. It
// keeps one control connection between calls; every transfer is binary (type I).
namespace io {

// A failed FTP operation: the message names the operation and carries curl's text, never the
// password. `codice` is curl's code (67: logon refused).
class FtpError : public std::runtime_error {
public:
    FtpError(const QString &messaggio, int codice);
    int codice;
};

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // "host" or "host:port".
    void SetHost(const QString &host) { m_host = host; }
    void SetUtente(const QString &utente) { m_utente = utente; }
    void SetPassword(const QString &password) { m_password = password; }
    // Seconds; 0 leaves curl's default. The transfer time-out ends a transfer that moved nothing
    // for that long, so that a slow but living line finishes.
    void SetTimeout(int connessione, int trasferimento);
    // Called during transfers with the bytes moved and the bytes expected (0 when unknown).
    std::function<void(qint64, qint64)> avanzamento;

    // Logs on; the current folder becomes the logon folder.
    void Connetti();
    bool Connesso() const { return m_connesso; }
    void Disconnetti();

    // Changes to a folder (relative to the current one, or absolute with a leading "/").
    void CambiaCartella(const QString &cartella);
    // The server's name of the current folder (its PWD reply).
    QString CartellaCorrente();
    // The names in the current folder. The server's listing takes no pattern that every server
    // reads alike ("NLST *.*" is refused by some), so the whole folder is listed.
    QStringList Nomi();
    // The size of a file of the current folder, in bytes.
    qint64 Dimensione(const QString &nome);
    // Fetches a file of the current folder into a local file, replacing it. The file is written
    // under a temporary name and renamed when complete: a transfer cut short leaves nothing.
    void Scarica(const QString &nome, const QString &locale);
    // Stores a local file in the current folder under the name.
    void Invia(const QString &locale, const QString &nome);
    void Elimina(const QString &nome);

private:
    struct Richiesta;
    void Esegui(Richiesta &richiesta, const QString &operazione);
    QString Url(const QString &nome) const;

    void *m_curl = nullptr;
    QString m_host;
    QString m_utente;
    QString m_password;
    QStringList m_cartella; // the path from the logon folder, or from the root when assoluta
    bool m_assoluta = false;
    int m_timeoutConnessione = 0;
    int m_timeoutTrasferimento = 0;
    bool m_connesso = false;
};

} // namespace io
