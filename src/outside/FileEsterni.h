#pragma once

#include "outside/OrdiniFornitore.h"

#include <QString>
#include <stdexcept>

namespace db {
class Database;
}

// The outside files of the document search: supplier order files when an order is forwarded,
// and the document or till sales text file of "Esporta Documento".
namespace outside {

// A refusal told to the user as it is.
class FileEsternoRifiutato : public std::runtime_error {
public:
    explicit FileEsternoRifiutato(const QString &messaggio) : std::runtime_error(messaggio.toStdString()) {}
    QString Messaggio() const { return QString::fromStdString(what()); }
};

struct OpzioniEsterne {
    QString pathSmtp;
    Penna penna;
    bool codiceProdotto = false; // the line's code is the supplier's product code
    QString modelloVendite, modelloVenditeBil;
};

// The supplier's order file for the layouts "Sony", "Ramu" and "Lettore". Returns the path
// written; empty when the supplier asks for no file or for another layout. Throws
// FileEsternoRifiutato (nothing written) or std::exception for any other failure.
QString CreaOrdineEsterno(db::Database &main, int serieprima, const OpzioniEsterne &o);

// "C:\FA" + number + ".DOC" for a partner whose class code is "MF", else "C:\MOVTOT.G2" for a
// document of the till or scale sales model; empty when neither applies. Throws as above.
QString EsportaTestoEsterno(db::Database &main, const QString &soggetto, int serieprima,
                            const OpzioniEsterne &o);

// Marks the document transmitted (Inoltrato "T", DataRit today) in one transaction.
void MarcaTrasmesso(db::Database &main, int serieprima);

// Wraps the exchange folder's order-file and document-export hooks; part of RegisterOutsideForms.
void RegistraFileEsterni();

} // namespace outside
