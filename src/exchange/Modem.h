#pragma once

#include <exception>

#include "platform/io/FtpClient.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// The remote transfer of the shop network: archives of exchange files packed in the upload
// folder, put on and taken from the group's FTP server, and unpacked into the download folder.
namespace exchange {

// The remote-transfer settings (PUNTATORI) and this installation's shop code.
struct ImpostazioniModem {
    QString provider, host, utente, password;
    QString provider2, host2, utente2, password2;
    QString cartellaRemota;   // ModemFolder
    QString pdvProprio;       // Pdv of the reference deposit, two characters
    QString cartellaUpload;   // ends with the separator
    QString cartellaDownload; // ends with the separator
    QString modemId;          // destination code of the general archives
    bool connetti = false;    // ModemConnetti: dial first
    bool abilitaLog = false;  // AbilitaLog: keep the server log of general archives
    int timeout = 0, timeout2 = 0;
    bool nielsenActive = false;
    QString nielsenHost, nielsenUtente, nielsenPassword, nielsenPath;
};
// Reads them from the company's settings and its reference deposit.
ImpostazioniModem LeggiImpostazioniModem();

// The logon of a dial-up entry: the primary settings when the entry is ModemProvider, the
// secondary ones when it is ModemProvider2 (ignoring case; the second wins when both match).
struct ConnessioneModem {
    bool trovata = false;
    QString host, utente, password;
};
ConnessioneModem Configura(const ImpostazioniModem &impostazioni, const QString &entry);

// An archive name: destination + number "0000" + sender + ".ZIP".
QString PacchettoZip(const QString &destinazione, int numero, const QString &mittente);
// The exchange number as stored, then advanced (committed; 9000 or more restarts at 1).
int PrendiNumeroScambio();

// The packaging of the waiting exchange files. `chiedi` asks one of the three questions (true:
// go on); `numero` takes an exchange number. Returns the archives written (paths). Each file is
// claimed by a move into a private folder, so that two workstations packaging at once pack it
// once; a number is taken only when a step has an archive to give it. A file whose archive cannot
// be written goes back to its place for the next packaging, and what failed is thrown at the end,
// after every step ran, naming the shop.
struct Spedizione {
    std::function<bool(const QString &)> chiedi;
    std::function<int()> numero = PrendiNumeroScambio;
};
QStringList ControlloSpedizione(const ImpostazioniModem &impostazioni, const Spedizione &spedizione);

// The server's names sorted into what this installation takes and what it sent. Only names of
// twelve characters ending "ZIP" or "LOG" that could name a local file are used.
struct ElenchiServer {
    QStringList inArrivo, inviati, log;
};
ElenchiServer Classifica(const QStringList &nomi, const QString &pdvProprio);

// One session with the group's server (and the market-research server).
class Modem {
public:
    Modem(ImpostazioniModem impostazioni, ConnessioneModem connessione);

    const ImpostazioniModem &Impostazioni() const { return m_impostazioni; }
    io::FtpClient &Client() { return m_client; }
    io::FtpClient &Nielsen() { return m_nielsen; }
    std::function<void(const QString &)> stato; // status text

    // Logs on, enters the group's folder and returns the tail of the server's current folder, as
    // long as the folder's name. When it differs from the folder (ignoring case) the client is
    // disconnected: the caller says the server was not found. Throws io::FtpError.
    QString Logon();
    // Lists the server folder into the lists (a listing error leaves them empty).
    void Elenca();
    const ElenchiServer &Elenchi() const { return m_elenchi; }
    // The archives waiting in the upload folder.
    QStringList InAttesa() const;

    // Puts every waiting archive on the server, deleting each once the client reported it
    // stored. Returns the names that failed.
    QStringList Invia();

    // What taking one incoming archive found and did.
    enum class Ricezione { Scaricato, Errore, Saltato };
    // The date and time ("dd/mm/yyyy  hh:mm") a log line of the server says this shop took the
    // archive, empty when it never did (or no log is kept).
    QString GiaScaricato(const QString &nome);
    // Takes one archive into the download folder; a per-shop archive is then deleted on the
    // server, a broadcast gets this shop's log line when the log is kept. Throws on failure,
    // leaving no file behind.
    void Ricevi(const QString &nome, const QDateTime &quando);

    // Deletes a sent archive and its log files on the server.
    void EliminaInviato(const QString &nome);
    // The log lines of the shops that took a sent archive.
    QStringList StatoInviato(const QString &nome);

    // Puts every file of the market-research folder on its server, deleting each once stored;
    // returns the names that failed. Throws io::FtpError when the logon fails.
    QStringList InviaNielsen();

private:
    QStringList LogDi(const QString &nome) const;
    QString FileLavoro(const QString &nome) const;

    ImpostazioniModem m_impostazioni;
    io::FtpClient m_client;
    io::FtpClient m_nielsen;
    ElenchiServer m_elenchi;
    QTemporaryDir m_lavoro;
};

// The result of unpacking the downloaded archives.
struct EsitoArchivi {
    QStringList estratti; // archive names
    QStringList messaggi; // one per refused archive
};
// Extracts every archive of the download folder into it and deletes it; an archive refused or
// damaged extracts nothing and moves to the subfolder "Scartati".
EsitoArchivi EstraiArchivi(const QString &cartellaDownload);

// Why logging on to the group's server failed, in Italian, for the user: the server and the
// folder named, the client's own (English) text left to the log.
QString MotivoConnessione(const QString &server, const QString &cartella, const std::exception &errore);

} // namespace exchange
