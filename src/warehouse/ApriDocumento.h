#pragma once

#include <QDate>
#include <QString>

class QWidget;
class TDati;

namespace db {
class Dataset;
} // namespace db

namespace warehouse {

// A registered document as a list row names it.
struct DocumentoRegistrato {
    bool presente = false; // false for a row without a document (no Serieprima)
    int serieprima = 0;
    int protocollo = 0;
    QString documento; // the model's code
    QDate dataDoc;
    QString inoltrato;
    bool scheda = false;        // a document of a service card
    int riferimentoFattura = 0; // the service card's key when `scheda`
};

// The document of the current row of a list whose query names the columns SERIEPRIMA,
// PROTOCOLLO, DOCUMENTO, DATADOC, INOLTRATO, SCHEDA and RIFERIMENTOFATTURA; not `presente` when
// the list is closed or empty, or its row names no document.
DocumentoRegistrato DocumentoDellaRiga(db::Dataset &lista);

// What became of a request to open a document.
enum class EsitoApertura {
    Aperto,        // the window is shown
    Rifiutato,     // the operator's profile forbids it (message shown)
    Assente,       // the row names no document (message shown)
    NonDisponibile // a service card or job site whose window is not available here
};

// Opens a registered document from a list, modeless and owned by `owner`: unless `controlli` is
// false, the closing and transmission checks of the operator's profile; the message for a row
// without a document; the main connection's pending work rolled back (every list opens a document
// on a clean transaction); then the service card, the job-site report (model
// PUNTATORI.ModelloCommessa) or the document form. Errors of the database are thrown.
EsitoApertura ApriDocumento(QWidget *owner, TDati &dati, const DocumentoRegistrato &documento,
                            bool controlli = true);

// The same for a list that knows only the document's keys: reads its header first.
EsitoApertura ApriDocumento(QWidget *owner, TDati &dati, int serieprima, int protocollo);

} // namespace warehouse
