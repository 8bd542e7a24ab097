#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where the shop network's files go and come from, shared by the packets, the group files and
// the remote transfer.
namespace exchange {

// The folder packets are written to: GruppoUpload with the remote management on, else
// ModemUpload. Used as a prefix of file names, it ends with the path separator.
QString CartellaUpload();
// The folder received packets wait in: GruppoDownload with the remote management on, else
// ModemDownload; it ends with the path separator.
QString CartellaDownload();
// The subfolders of an exchange folder that hold invoices and what was already dealt with.
QString CartellaFatture(const QString &cartella);
QString CartellaStorico(const QString &cartella);

// The file names (no path) in a folder that match a mask such as "TxArt*.db", whatever the case
// of either: transfers and other systems change it. Sorted by name.
QStringList FileCartella(const QString &cartella, const QString &maschera);

// Packet numbers wrap (9000 or more restarts at 1): a number up to 4,499 ahead of another counts
// as later, so 2 follows 8999.
bool PacchettoSuccessivo(int primo, int secondo);
// The numbers in the order their packets must be merged, the earliest first. Numbers never lie
// 4,500 or more apart in one folder, so that this order is the order they were sent in.
QList<int> OrdinePacchetti(QList<int> numeri);
// The packet number a file name carries after its prefix ("TxArt57.db" with "TxArt": 57), or -1
// when the rest is not a number followed by the extension.
int NumeroPacchetto(const QString &nomeFile, const QString &prefisso);

// The numbers of the packets waiting in a folder (those with a TxArt file), in merge order.
QList<int> PacchettiInAttesa(const QString &cartella);

} // namespace exchange
