#pragma once

#include "platform/io/FixedWidth.h"

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Database;
}

// The transfer-delivery order files that manufacturers read: the documents of one model that
// carry their articles, with the customer and article codes they use, in the layout their
// supplier record names (FORNITORI.TipoOrdine). Lines ended by CR LF, fixed-width fields,
// Windows-1252. A code or a number wider than its field refuses the whole file naming the
// document, the article of a line, and the field: a cut code would be another article or
// customer. An article's description is cut to its field, and a negative quantity (a return line
// of the layouts that write every line) carries its minus in the field's first position. Only the
// firm's VAT number of "Gis" is written as stored.
namespace outside {

struct RigaTransfer {
    double qnt = 0;   // units sold (Colli × Confezione)
    double colli = 0; // packages
    bool omaggio = false;
    QString idFor; // the manufacturer's article code, the article's own when it has none
    QString descriz;
    QString idMis;
    QString commentoIva; // the VAT code's Commento
};

struct DocumentoTransfer {
    int serieprima = 0;
    int numDoc = 0;
    QDate dataDoc;
    QString negozio;      // store code
    QString consegna;     // delivery code
    QString fatturazione; // invoicing code
    QList<RigaTransfer> righe;
};

struct Mandante {
    int codCli = 0;
    QString idCli; // the manufacturer's own code
    QString tipoOrdine;
    QString pathOrdine;
    QString partitaIva; // the firm's own VAT number (User_Iva), for "Gis"
};

// A document of the search, as the grid and the report list it.
struct DocumentoTrovato {
    QDate dataDoc;
    int numDoc = 0;
    int serieprima = 0;
    int protocollo = 0;
    QString documento; // the model
    QString inoltrato;
    QString nominativo;
    int qnt = 0; // its lines with the manufacturer's articles
};

struct RicercaTransfer {
    QList<DocumentoTrovato> documenti;
    int vendite = 0; // the lines counted by the totals
    double valore = 0;
};

// The customer documents of model `tipo` dated in the period that sell articles of the
// manufacturer `codFor` (a VAT code with Riepilogo "S"), by date and number, with their totals.
RicercaTransfer CercaTransfer(db::Database &main, int codFor, const QString &tipo, const QDate &inizio,
                              const QDate &fine);

// A line of the summary report: the manufacturer's article code, the description, the quantity.
struct RigaRiepilogo {
    QString idFor, descriz;
    double qnt = 0;
};
QList<RigaRiepilogo> RigheRiepilogo(db::Database &main, int serieprima, int codFor);

// The twelve layouts' names, as TipoOrdine holds them.
const QStringList &TipiTransfer();

// The files of the manufacturer's layout, with the paths as the supplier record gives them (the
// second file of "Valsoia" and "Milkon" named from the first). Throws FileEsternoRifiutato for
// a layout it does not know ("Tracciato " + name + " non gestito.") or a code or number wider
// than its field.
QList<io::OutputFile> TracciatoTransfer(const Mandante &mandante, const QList<DocumentoTransfer> &documenti);

// The store, delivery and invoicing codes and the lines of a found document, read from the
// company: the store is the document's PuntoVendita or the customer's first CODITTE row; the
// codes those of the CODITTE row of customer, store and manufacturer, the customer's Id_Cli
// without one.
DocumentoTransfer LeggiDocumentoTransfer(db::Database &main, int serieprima, int codFor);

} // namespace outside
