#pragma once

#include "platform/core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TDati;

namespace db {
class Database;
}

// The posting of the day's sales that a till or scale driver leaves in its sales file: one
// registered document of stock lines, the local summaries cassa and plu, the market-research
// file of the tills, and the archive of the sales file. No widget: the posting form and the
// benchmark drive it.
namespace pos {

enum class Periferica { Casse, Bilance };

// "Casse" or "Bilance", as the texts of the form and of the journal line name the kind.
QString NomePeriferica(Periferica tipo);

// One record of the sales file.
struct RecordVendita {
    int riga = 0;        // its number in the file (0-based), for the "?" mark
    int magazzino = 0;   // Mag_Vend
    double quantita = 0; // Qta_Vend
    double importo = 0;  // Imp_Vend, VAT included
    QString tipo;        // Tipo_Vend
    QString codEan;      // Cod_Ean as the file holds it
};

// The records of a sales file, in file order: a Paradox table for the extension ".db", a dBase
// table otherwise. Throws db::Error when the file cannot be read.
QList<RecordVendita> LeggiFileVendite(const QString &percorso);
// Writes "?" into Tipo_Vend of the records numbered; the format follows the extension of
// `percorso`.
void SegnaNonTrovati(const QString &percorso, const QList<int> &righe);

// The code looked up for a record: characters 8 to 20 of Cod_Ean, trimmed; an EAN-8 sent as
// "00000" + 8 digits becomes the 8 digits.
QString CodiceVendita(const QString &codEan);
// An in-store code ("2...") with its check digit: a 13-digit code gets its thirteenth digit
// recomputed, a 12-digit one the EAN-13 digit over its 12 appended, a shorter one the digit of
// its characters appended. Any other code, or one that is not all digits, stays as it is.
QString CodiceInterno(const QString &codice);

// The figures of " Monitor Chiusura ".
struct MonitorChiusura {
    int lette = 0;      // "Referenze lette"
    int nonTrovate = 0; // "Referenze non trovate"
    int promozioni = 0; // records of promotion codes
    Money importo;      // "Importo venduto"
    Money reparto;      // "Venduto a reparto"
    Money promozione;   // amount of promotion codes
    Money imponibile;   // "Imponibile articoli"
    Money imponibileCosto;
    Money costo;
    Money nonTrovato; // amount of the codes not found

    double OffertaValore() const;
    double OffertaReferenze() const;
    Money TotaleRicavi() const;
    double Ricarica() const;
    double AliquotaMedia() const;
};

// What a posting reads from the workstation profile and the settings.
struct ImpostazioniVendite {
    Periferica tipo = Periferica::Casse;
    QString file;     // the local path of PosOutput or BilOutput
    QString modello;  // ModelloVendite or ModelloVenditeBil
    QString archivio; // PathChiusure or PathChiusureBil, local
    bool costoFifo = false;
    bool ricerca = false;    // AcNielsen and NielsenActive, tills only
    QString cartellaRicerca; // NielsenPath, local
    QDate oggi = QDate::currentDate();
};
ImpostazioniVendite LeggiImpostazioniVendite(TDati &dati, Periferica tipo);

// The date of the sales: the file's last-modified date. The posting never writes into the sales
// file (the marks of the codes not found go into its archive copy), so the date stays the day the
// driver left it, whenever the file is posted.
QDate DataVendite(const QString &percorso);

// What identifies a sales file: its size and SHA-256 digest (hex).
struct ImprontaVendite {
    QString nome;
    qint64 dimensione = 0;
    QString impronta;
};
// Throws db::Error (the opening message) when the file cannot be read.
ImprontaVendite Impronta(const QString &percorso);

// A posting of that file recorded with its document.
struct VenditaRegistrata {
    int serieprima = 0;
    QDate data; // the date of the sales
    int numero = 0;
    QString archivio;       // where the posting meant to archive the file
    QList<int> nonTrovati;  // the records whose code was not found
    QString ricerca;        // the research file still to be written, if any
    QByteArray datiRicerca; // and its content
};
// The posting of a file of that kind with that size and digest whose document is still there.
std::optional<VenditaRegistrata> CercaRegistrata(db::Database &main, Periferica tipo,
                                                 const ImprontaVendite &impronta);
// "Il file venduto … è già stato registrato …".
QString MessaggioRegistrata(const QString &file, const VenditaRegistrata &registrata);
// A file found posted: the research file its posting did not get to write is written first;
// then the file goes, with the marks of its codes not found, to the archive its posting named,
// or, when that name is taken by another file, to the next free name; when the archive copy is
// already there the file is only removed. Returns where it is; throws db::Error when the
// research file cannot be written or the file cannot be moved.
QString ArchiviaRegistrata(db::Database &main, const QString &file, const VenditaRegistrata &registrata);

// The stages of a posting after which a stop leaves a different state behind: inside the
// posting's transaction before its commit, after the commit, and after the archive copy before
// the sales file goes. Tests stop a posting there as a crash would.
enum class FaseVendite { Registrazione, Commit, Archivio };
inline std::function<void(FaseVendite)> DopoFaseVendite;

// The archive name: the folder, "SC" or "BL", yymmdd, "." and the deposit in three digits.
QString NomeArchivio(const QString &cartella, Periferica tipo, const QDate &data, int deposito);
// Copies `file` to `archivio`, or, when that name is taken, to the first free name made by
// appending "-1", "-2"... Returns the name used; throws db::Error when the copy fails.
QString CopiaInArchivio(const QString &file, const QString &archivio);

// The research file's records (100 characters, without the line end).
struct TestataRicerca {
    QDate data;
    QString utente, ubicazione, citta, cap, prov, affiliato, pdv;
};
QByteArray RecordTestataRicerca(const TestataRicerca &t);
// Throws db::Error naming the code and the field when a number does not fit.
QByteArray RecordDettaglioRicerca(const QString &codEan, const QString &descrizione, double quantita,
                                  double importo, bool promozione);
// The name: the folder, yyyymmdd, "." and the point of sale in three digits.
QString NomeRicerca(const QString &cartella, const QDate &data, const QString &pdv);

// The record being posted, for the form's current-record labels.
struct Corrente {
    QString codice, descrizione;
    double quantita = 0, importo = 0;
};

struct EsitoVendite {
    MonitorChiusura monitor;
    int numero = 0;         // the document number
    int righe = 0;          // stock lines written
    QString archivio;       // where the sales file went
    QString avvisoArchivio; // not empty when the archive failed and the file was renamed in place
    QString ricerca;        // the research file written, if any
};

// The whole posting; `progresso` is called after each record with the figures so far. Throws
// db::Error with the message to show: the sales file unreadable or damaged, the file already
// posted (MessaggioRegistrata) or being posted by another workstation (db::ItemTaken, nothing
// taken), or "Errore durante la registrazione del documento. Operazione Annullata" (nothing
// posted, no research file, the sales file in place as it came). The posting takes the file
// (VENDUTIPRESI) before its number, and records it, the research file it is to write and the
// archive name it chose, in its own transaction (VENDUTIREGISTRATI); once committed, the
// research file is written, and the sales file is archived with the "?" marks of the codes not
// found, then removed.
EsitoVendite
PostaVendite(TDati &dati, const ImpostazioniVendite &impostazioni,
             const std::function<void(int letti, const MonitorChiusura &, const Corrente &)> &progresso = {});

} // namespace pos
