#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>
#include <stdexcept>

namespace documents {

class RigheDaFile;

// Shown when a file read into the lines cannot be read to its end.
extern const QString kErroreCaricamento;

// A file read into the lines that is refused: the reason names the file (and the line). The
// readers look for every reason before they write, so a refused file adds no line.
class ErroreCaricamento : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lines of a single-byte text file, without their ends. `ultimaIntera` says whether the
// last line has its end: a last line without it that is shorter than its record was cut in
// transfer. Throws ErroreCaricamento naming the file when it cannot be read.
struct FileTesto {
    QStringList righe;
    bool ultimaIntera = true;
    // Throws ErroreCaricamento when line `i` (0-based) is the last one, lacks its end and is
    // shorter than `lunghezza`.
    void ControllaTroncata(int i, int lunghezza, const QString &percorso) const;
    // The same for the last line.
    void ControllaUltima(int lunghezza, const QString &percorso) const;
};
FileTesto LeggiFileTesto(const QString &percorso);

// A whole number of a text file's field, read strictly (digits, one sign, blanks around): a blank
// field is 0. Anything else, or a number outside [minimo, massimo], throws ErroreCaricamento
// naming the field, the line (from 1) and the file.
qint64 InteroDelCampo(const QString &testo, qint64 minimo, qint64 massimo, const QString &campo, int riga,
                      const QString &file);

// --- EURITMO orders -------------------------------------------------------------------------------

// A record of an EURITMO ORDERS message, cut at its positions (1-based, both ends included).
// Fields past the end of a short line are what exists of them.
struct RecordEuritmo {
    QString tipo; // "BGM", "NAD", "NAI", "DTM", "LIN", or any other kind (ignored)
    // BGM
    QString tipoMessaggio, numeroLungo;
    int numero = 0;
    QString anno, mese, giorno;
    // NAD, NAI: the consignee and invoicee codes (trimmed)
    QString codice;
    // LIN
    QString ean;
    int colli = 0;
    double prezzoCollo = 0; // three implied decimals
};
// Numbers are read strictly: a field that holds no whole number, or packages beyond what a line
// holds, throws ErroreCaricamento naming the field, the line `numeroRiga` and the file.
RecordEuritmo LeggiRecordEuritmo(const QString &riga, int numeroRiga = 1, const QString &file = QString());
// The date of day, month and year texts, whatever the workstation's locale; an invalid date is
// not valid.
QDate DataEuritmo(const QString &anno, const QString &mese, const QString &giorno);

// Reads an EURITMO order into the header and the lines of a document. No price rule runs.
class LettoreEuritmo {
public:
    explicit LettoreEuritmo(RigheDaFile &righe);
    // A BGM of an "ORDERS" message sets the model of customer commitments: the form applies it
    // (with the header posted) before the number and date are written.
    std::function<void(const QString &modello)> ModelloScelto;
    // Throws ErroreCaricamento (unreadable file, bad order date, package size of 0).
    void Importa(const QString &percorso);

private:
    // The supplier-code and article rows of a LIN record; both empty when its EAN or article is
    // unknown (the record is skipped).
    struct ArticoloEuritmo {
        QVariantHash codice, articolo;
    };
    // The date of a BGM record; throws ErroreCaricamento when it is not a date.
    QDate DataOrdine(const RecordEuritmo &r, int numeroRiga) const;
    // Throws ErroreCaricamento for an article whose package is 0.
    ArticoloEuritmo ArticoloLin(const RecordEuritmo &r, int numeroRiga);
    void Bgm(const RecordEuritmo &r, int numeroRiga);
    void Nai();
    void Lin(const RecordEuritmo &r, const ArticoloEuritmo &trovato);
    RigheDaFile &m_righe;
    QString m_percorso;
    QString m_consegna, m_fatturazione;
    QHash<int, ArticoloEuritmo> m_articoli; // by record index
};

// --- CO.CE.DI. orders and text documents ----------------------------------------------------

// One article of a CO.CE.DI. order or of a text document file.
struct RigaDocumentoTesto {
    QString codice; // the sender's code (trimmed)
    QString ean;    // trimmed
    int quantita = 0;
    double prezzo = 0;
};
// A name whose last three characters are "DOC" in any case is a text document file; any other
// a CO.CE.DI. order file.
bool DocumentoTesto(const QString &nomeFile);
// Numbers are read strictly, as LeggiRecordEuritmo's.
RigaDocumentoTesto LeggiRigaCocedi(const QString &riga, int numeroRiga = 1, const QString &file = QString());
RigaDocumentoTesto LeggiRigaDocumento(const QString &riga, int numeroRiga = 1,
                                      const QString &file = QString());

// Reads a CO.CE.DI. order or a text document file into the lines; the layout is chosen by the
// file name.
class LettoreDocumenti {
public:
    explicit LettoreDocumenti(RigheDaFile &righe);
    std::function<void(int)> Avanzamento; // lines read
    // Throws ErroreCaricamento.
    void Importa(const QString &percorso);

private:
    RigheDaFile &m_righe;
};

} // namespace documents
