#pragma once

#include <QString>
#include <QStringList>

// Dial-up connections through Debian's ppp: the entries are the peers pppd knows, dialled with
// `pon` and hung up with `poff`. The programs and folders are settable so that tests can stand in
// small scripts for them.
namespace io {

class DialUp {
public:
    QString cartellaPeers = QStringLiteral("/etc/ppp/peers");
    QString programmaPon = QStringLiteral("/usr/bin/pon");
    QString programmaPoff = QStringLiteral("/usr/bin/poff");
    // Where the kernel lists network links: a link named ppp... that is up means connected.
    QString cartellaInterfacce = QStringLiteral("/sys/class/net");

    // The entries, sorted (the peers' file names; none when the folder is missing).
    QStringList Voci() const;
    // Dials the entry and waits, up to the time-out, for a ppp link to come up. Throws
    // std::runtime_error with an Italian message when the program cannot start, ends in failure,
    // or no link came up in time.
    void Componi(const QString &voce, int timeoutMs);
    bool Connesso() const;
    // Hangs up the entry (every connection when the entry is empty). Throws like Componi.
    void Riaggancia(const QString &voce);
};

} // namespace io
