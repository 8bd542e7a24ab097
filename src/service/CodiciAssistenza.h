#pragma once

#include <QList>
#include <QString>

class TDati;

// The service code tables that each installation supplies as dBase files beside the workstation's
// local tables: work states, intervention types, warranty codes and kinds, customer kinds,
// intervention and expense codes (columns COD, TIPO; TIPOINT also Garanzia) and the
// manufacturers' fault codes (Code, italian). The program only reads them.
namespace service {

struct Codice {
    QString cod;
    QString tipo;     // the description
    QString garanzia; // TIPOINT only: "S" when a card of that type needs a warranty code
};

// The folder of the workstation's local store, where the code tables live.
QString CartellaCodici(const TDati &dati);

// The same folder, for a form about to read the tables: a folder that holds none of them yet (an
// installation the program has just made) is given the starting set first. A set that cannot be
// written leaves the folder as it was, and the tables are named as missing when read.
QString CartellaCodiciPronta(const TDati &dati);

// The starting set written into `cartella` when it holds none of the seven code tables: the
// states "AC" (a new card) and "US" (delivered), the out-of-warranty type "H", the customer
// kinds "P" and "R", and empty warranty, warranty-kind, intervention and expense tables for the
// installation to fill. A folder with any of them is left alone: a table missing there is named
// when it is read. Throws db::Error when a file cannot be written.
void DaiCodiciIniziali(const QString &cartella);

// The rows of `tabella` ("STATOLAV", "Condiz", ...) found in `cartella` under any case of the
// name and extension, in the file's order. A missing or unreadable table gives an empty list and,
// through `avviso`, the message that names it.
QList<Codice> LeggiCodici(const QString &cartella, const QString &tabella, QString *avviso = nullptr);

// The manufacturer code tables read in code order, as the card's pick panel lists them.
QList<Codice> LeggiCodiciOrdinati(const QString &cartella, const QString &tabella, QString *avviso = nullptr);

// Whether an intervention type asks for a warranty code.
bool RichiedeGaranzia(const QList<Codice> &tipiIntervento, const QString &tipo);

const Codice *Trova(const QList<Codice> &codici, const QString &cod);

} // namespace service
