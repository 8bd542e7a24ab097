#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace documents {

class RigheDaFile;

// --- Exchange files ("File di Scambio") ------------------------------------------------------------

// One line of an exchange file: the article's own code (positions 1-20, trimmed) and the
// quantity (positions 21-30, two implied decimals; 0 when not a number).
struct RigaScambio {
    QString codice;
    double quantita = 0;
};
RigaScambio LeggiRigaScambio(const QString &riga);

// Reads an exchange file into the lines, unpriced. Without the per-total model switch the
// lines carry no packages (Colli 0) until the user enters them.
class LettoreScambio {
public:
    explicit LettoreScambio(RigheDaFile &righe);
    std::function<void(int)> Avanzamento; // lines read
    // Throws ErroreCaricamento.
    void Importa(const QString &percorso);

private:
    RigheDaFile &m_righe;
};

// --- Update-packet documents ("Importa") --------------------------------------------------------

// The download folder of the shop network's packets: GruppoDownload when the remote
// management is on, else ModemDownload.
QString CartellaDownload();

// The stock of each article (Id_Art) at a depositary: what the documents of the depositary
// moved out, with the sign of their causali.
QHash<QString, double> GiacenzeDepositario(RigheDaFile &righe, int depositario);

// Reads the packet table TxDoc.db of a folder into the lines: one line per article, the
// quantities of its rows summed; priced unless `valorizza` is off. With a depositary (the
// header's "Conto Deposito") only rows the depositary holds enough of are taken.
class LettoreTxDoc {
public:
    explicit LettoreTxDoc(RigheDaFile &righe);
    bool valorizza = true;
    bool contoDeposito = false;
    std::function<void(int, int)> Avanzamento; // rows done, rows in all
    // Throws std::runtime_error naming the file when it cannot be read.
    void Importa(const QString &cartella);

private:
    RigheDaFile &m_righe;
};

} // namespace documents
