#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class TDati;

namespace db {
class Database;
}

// The registration of a job-site daily report as a sales document of the job-site model, and
// its reload, without widgets: the report form hands its working rows over and gets the keys
// written back.
namespace service {

struct TestataCantiere {
    QDate data;
    int numero = 0;
    QString divisa;
    int cliente = 0;
    double spesa1 = 0;
    QString puntoVendita, destinazioneMerce, destinazioneIndirizzo, destinazioneCap, destinazioneCitta,
        destinazioneProv;
    QVariant preventivo, affidamento, numeroServizio, memo;
};

struct RigaMateriale {
    int serieMag = 0; // MAGAZZINO.Seriemag of the line, 0 when not yet registered
    bool visibile = true;
    int codiceArticolo = 0;
    int codiceProdotto = 0;
    QString descrizione;
    int magazzino = 0;
    int codRep = 0;
    int codIva = 0;
    double confezione = 0;
    double unitarioIE = 0;
    double unitarioIC = 0;
};

// A worker's span, or a non-conformity span (Cod_Cli -1).
struct RigaCantiere {
    int serie = 0; // PRESENZE.Serie of the row, 0 when not yet registered
    bool visibile = true;
    int codCli = 0;
    QString codTar, inizio, fine, note, rifOp, memo;
    int codRep = 0;
    double importo = 0;
};

struct DocumentoCantiere {
    TestataCantiere testata;
    QList<RigaMateriale> materiale;
    QList<RigaCantiere> risorse;
    QList<RigaCantiere> nonConformita;
    int serieprima = 0; // 0 for a report not yet registered
    int protocollo = 0;
    // VersioneCantiere() of the registered report as it was reloaded, or as this workstation's
    // last registration left it: a registration again compares it with the stored one.
    QString versione;
};

inline const QString kErroreRegistrazione =
    QStringLiteral("Errore durante la registrazione del documento. Operazione Annullata");

// A version of the registered report `serieprima`: of its registration, header, journal line,
// stock rows and attendance rows, which changes whenever any of them is rewritten, added or
// removed. Empty when there is no such report.
QString VersioneCantiere(db::Database &main, int serieprima);

// Writes the report: for a new one the number of the model's numbering key ("Il progressivo
// documento non è stato trovato!" without its row, "Il progressivo documento non è stato
// aggiornato!" when it cannot be taken), a protocol and a key; then REGISTRO, FATTURE, PRIMANOTA,
// the stock rows of the visible material lines and the attendance rows of the visible spans in
// one transaction on the main connection, deleting the registered rows of hidden lines. A report
// registered before is written only as `versione` says it was read, its registration held until
// the commit: one rewritten or deleted elsewhere since is refused naming it, before any counter
// is taken. On success the document's keys, its version and every written row's key are set, so
// that a repeat updates; on failure nothing is written, the keys stay as they were and db::Error
// carries the message.
void RegistraCantiere(TDati &dati, DocumentoCantiere &documento);

// Reads a registered report back, with its version; attendance amounts converted into `divisa`.
DocumentoCantiere RecuperaCantiere(TDati &dati, int serieprima, const QString &divisa);

} // namespace service
