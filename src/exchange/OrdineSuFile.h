#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace db {
class Database;
}

// The order file a forwarded order leaves for the shop network: one fixed-width line per order
// line ("Standard" 160 characters, 384 with the customer block at the head office; "Diretto"
// 160), Windows-1252, CR LF.
namespace exchange {

// A refusal the user is told as it is (no e-mail address, a field too wide, a waiting file).
class OrdineRifiutato : public std::runtime_error {
public:
    explicit OrdineRifiutato(const QString &messaggio) : std::runtime_error(messaggio.toStdString()) {}
};

struct OpzioniOrdine {
    QString soggetto;        // "Clienti" or "Fornitori"
    QString codiceAffiliato; // this shop's code; empty at the head office
    QString cartellaUpload;  // CartellaUpload, with its separator
    QString cartellaDiretto; // GruppoDiretto, with its separator
};

// The last three digits of the number, and a code filled with "_" to six characters.
QString EstensioneOrdine(int numDoc);
QString CodiceOrdine(const QString &codice);

// Writes the file of the order (FATTURE.Serieprima). Returns the path written, or an empty text
// when the partner asks for no file (or is not found, or its layout is not one of these).
// Throws OrdineRifiutato with the message to show, std::exception for any other failure, with no
// file written. A file of the same name still holding another order is kept.
QString CreaOrdineSuFile(db::Database &main, int serieprima, const OpzioniOrdine &opzioni);

} // namespace exchange
