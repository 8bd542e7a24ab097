#pragma once

#include "pos/Scontrino.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;
class TDati;

namespace db {
class Database;
}
namespace documents {
class TabelleDocumento;
}

// Issuing a receipt on the workstation's till: reading what the receipt needs, then the serial
// send of "IBM Entry 01" or the command file and driver program of the other models.
namespace pos {

// The workstation profile's till settings (Preferiti).
struct ImpostazioniCassa {
    QString modello;  // ModelloCassa
    int porta = 1;    // PortaCassa, the COM number
    int baud = 9600;  // BaudCassa
    QVariant timeout; // Timeout
    bool testoCodice = false;
    bool idScontrino = false;
    bool dettaglio = false; // DettaglioScontrino
    QString fileScontrino;  // PosScontrino
    QString programma;      // PosTxDati
    int aliquotaIvaStandard = 0;
};

ImpostazioniCassa LeggiImpostazioni(TDati &dati);
// The options of the lines: the company currency's decimals (0 without an entry) and the till
// department of the standard VAT code.
OpzioniScontrino LeggiOpzioni(db::Database &main, const QString &divisa,
                              const ImpostazioniCassa &impostazioni);
// The header, the visible lines (each with its VAT code's department) and the VAT summary of a
// document form's working tables, in table order.
DocumentoScontrino LeggiDocumento(documents::TabelleDocumento &tabelle, db::Database &main);

// How a receipt reaches the till; tests replace the question and follow the pause.
struct Invio {
    // "Error opening COM<n>: ..." with "Riprova" and "Annulla": true retries.
    std::function<bool(const QString &)> riprova;
    // Each step of the pause after a serial line (none for deposits).
    std::function<void(int)> avanzamento;
};
// The question of the port through the message dialogs.
bool ChiediRiprova(const QString &messaggio);

// Sends the lines of "IBM Entry 01"; nothing happens for no lines. Returns false when the user
// gave up opening the port; throws db::Error when a line could not be written.
bool InviaSeriale(const ImpostazioniCassa &impostazioni, const QList<QByteArray> &righe, const Invio &invio);
// Writes the command file anew (throws db::Error naming it when it cannot), then starts the
// driver program without arguments and without waiting. A program that cannot be started is
// reported naming it; the file stays for a later start.
void ConsegnaFile(const ImpostazioniCassa &impostazioni, const QStringList &righe);

// The document receipt after the payment dialog, by the till model; other models print nothing.
void EmettiScontrino(const ImpostazioniCassa &impostazioni, const DocumentoScontrino &documento,
                     const OpzioniScontrino &opzioni, bool confermato, bool analitico, const Invio &invio);
// The deposit receipt ("IBM Entry 01", "Host System"), only when confirmed.
void EmettiAcconto(const ImpostazioniCassa &impostazioni, const OpzioniScontrino &opzioni, bool confermato,
                   double importo, const Invio &invio);

} // namespace pos
