#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class QSqlRecord;
namespace db {
class Database;
}
namespace io {
class FixedRecord;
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

// The customer's or supplier's block that closes the lines of the order and movements files,
// from a row of id_cli, nominativo, aggiuntiva, indirizzo, cap, citta, prov, part_iva, cod_fisc:
// its codes written whole (a wider one marks the record, named as in the partner windows), its
// name, address and city cut to their fields. Without a party (`parte` empty) all blanks.
void CampiParte(io::FixedRecord &record, const QSqlRecord &parte);

// Writes the file of the order (FATTURE.Serieprima). Returns the path written, or an empty text
// when the partner asks for no file (or is not found, or its layout is not one of these).
// Throws OrdineRifiutato with the message to show, std::exception for any other failure, with no
// file written. A file of the same name still holding another order is kept.
QString CreaOrdineSuFile(db::Database &main, int serieprima, const OpzioniOrdine &opzioni);

} // namespace exchange
