#pragma once

#include "platform/io/TabellaFileScrittura.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace db {
class Database;
}

// Writing an update packet: what changed since a date, as thirteen one-table files.
namespace exchange {

// One table of a packet: its kind ("TxArt") and its fields in the order they are filled.
struct TracciatoTabella {
    QString nome;
    QList<io::CampoTabella> campi;
    // The whole-number fields that land in SMALLINT columns (a list number, a deposit), which a
    // receiver bounds more tightly than the others.
    QStringList piccoli;
};
// The thirteen tables, those always written first (TxArt, TxAcq, TxVen, TxFor, TxCli), then
// those written only with movements.
const QList<TracciatoTabella> &TracciatoTx();
const TracciatoTabella &Tracciato(const QString &nome);
// A customer without a code travels under this reference to the sender's key ("#" and the
// number), which no typed code takes: an empty code names nobody. The receiver keeps it
// (CLIENTI_RICEVUTI) to find the customer again.
QString RiferimentoCliente(qlonglong chiave);
bool ERiferimentoCliente(const QString &codice);

// The file of a packet table: the folder (ending with the separator) + kind + number + ".db".
QString FilePacchetto(const QString &cartella, const QString &tabella, int numero);

// The prefix of the network identity of the registrations this installation sends first: "00"
// at the head office (ModemId "00"), the shop code (Pdv of the reference deposit) at a shop.
QString PrefissoIdTx(db::Database &main);

struct OpzioniInvio {
    int numero = 0;   // the packet number, taken when the form opened
    QString cartella; // CartellaUpload
    QDate dallaData;  // "Dalla data"
    QDate oggi = QDate::currentDate();
    QString prefissoIdTx;   // PrefissoIdTx()
    bool eanPlu = false;    // "Includi codici ean e plu"
    bool movimenti = true;  // "Includi movimenti contabili e di magazzino"
    bool riproponi = false; // "Riproponi movimenti già trasmessi"
    // The archive link check with correction ("Effettua verifica collegamenti"), run before
    // anything is collected; empty when the check is off. Its errors stop the send.
    std::function<void()> verificaCollegamenti;
    // Asked when unsent registrations are older than the date: true includes them.
    std::function<bool()> includiAntecedenti;
    std::function<void(const QString &)> stato;
    std::function<void(int, int)> avanzamento; // done, of
};

// What a send wrote: the rows of each table, by kind.
struct PacchettoScritto {
    QStringList file;
    QHash<QString, int> righe;
};

// Collects the packet on the main connection, sets the marks (Ult_Tx, IdTx, DataTx) and removes
// the CESTINO rows it sent, all in one transaction; the files are written to a private
// subfolder before that transaction commits and moved into the folder after it, so the marks
// and the files come together or not at all. Throws (db::Error, std::runtime_error) with
// nothing marked and no file left when any step fails before the commit.
PacchettoScritto Invia(db::Database &main, const OpzioniInvio &opzioni);

} // namespace exchange
