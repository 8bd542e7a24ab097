#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

namespace documents {

class RigheDaFile;

// --- Exchange files ("File di Scambio") ------------------------------------------------------------

// One line of an exchange file: the article's own code (positions 1-20, trimmed) and the
// quantity (positions 21-30, two implied decimals; 0 when blank). A quantity that is no whole
// number throws ErroreCaricamento naming the field, the line `numeroRiga` and the file.
struct RigaScambio {
    QString codice;
    double quantita = 0;
};
RigaScambio LeggiRigaScambio(const QString &riga, int numeroRiga = 1, const QString &file = QString());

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

// The quantity of row `riga` (from 1) of TxDoc.db: a number, or a text read strictly with a
// point, within an amount; blank is 0. Throws std::runtime_error naming the field, the row and
// the file for anything else ("2,5" among them, which was once read as 0).
double QuantitaTxDoc(const QVariant &cella, int riga);

// Reads the packet table TxDoc.db of a folder into the lines: one line per article, the
// quantities of its rows summed; priced unless `valorizza` is off. With a depositary (the
// header's "Conto Deposito") only rows the depositary holds enough of are taken.
class LettoreTxDoc {
public:
    explicit LettoreTxDoc(RigheDaFile &righe);
    bool valorizza = true;
    bool contoDeposito = false;
    std::function<void(int, int)> Avanzamento; // rows done, rows in all
    // Throws std::runtime_error naming the file when it cannot be read, or naming the row and
    // the field when a quantity is no number (read strictly, with a point) or beyond an amount;
    // a refused table adds no line.
    void Importa(const QString &cartella);

private:
    RigheDaFile &m_righe;
};

} // namespace documents
