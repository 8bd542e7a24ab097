#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// A receipt rung up on the till, fetched by the till's driver program into a text file and read
// back as rows of the local plu (code, description, quantity, unit price VAT included, VAT rate),
// which the document form turns into its lines. Only the models "SWEDA Pos50" and "RCH S-2000"
// can do it.
namespace pos {

extern const QString kModelloSweda; // "SWEDA Pos50"
extern const QString kModelloRch;   // "RCH S-2000"

// The command file the SWEDA driver reads ("c:\brainpos\run\__col.bat"): one CR LF line, the
// receipt and till numbers as digits only, the date as ddmmyy; Windows-1252.
extern const QString kComandoSweda;
QByteArray ComandoSweda(int scontrino, int cassa, const QDate &data);

// One receipt item.
struct VoceScontrino {
    QString codice;
    QString descrizione;
    double quantita = 0;
    double venduto = 0; // unit price, VAT included
    double costo = 0;   // VAT rate in percent
};

// What a receipt file gave: the items read up to the end, or up to the line that stopped the
// reading (`errore` then says why; the items before it stay).
struct LetturaScontrino {
    QList<VoceScontrino> voci;
    QString errore;
};

// SWEDA records: "000" at position 2 marks an item; code 8-23, description 25-44, price in
// hundredths 46-55 and quantity 60-68 (whole numbers, 0 when blank), VAT rate 70-74 with a point.
// Numbers are read strictly: one that does not read is an error naming the line, and the items
// before it stay. Short lines read what exists of each field.
LetturaScontrino LeggiSweda(const QStringList &righe);
// RCH records: "31" at 1-2 and twelve digits at 5-16; the next line carries the amount (12-16
// and 17-18) and the quantity (19-22 and 23-24). The code gets its EAN-13 check digit, or after
// five leading zeros becomes its last seven digits with their EAN-8 check digit. An amount or
// quantity that is no number, a quantity of 0 or an item as the last line is an error. `aliquota`
// is the rate of the workstation's standard VAT code.
LetturaScontrino LeggiRch(const QStringList &righe, double aliquota);

// The lines of the receipt file (Windows-1252); throws db::Error "File <path> non trovato."
// when it is missing.
QStringList LeggiFileScontrino(const QString &percorso);

// Empties plu and writes the items, in one transaction of the local store.
void ScriviPlu(db::Database &local, const QList<VoceScontrino> &voci);
// The plu rows in table order.
QList<VoceScontrino> LeggiPlu(db::Database &local);
void SvuotaPlu(db::Database &local);

// The reference line of the recalled receipt.
QString RiferimentoScontrino(const QString &modello, const QString &numero, const QString &data);

} // namespace pos
