#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace db {
class Database;
}

// The web shop's exchange file: a header line, then one line per order made of the order block,
// "[#]", the buyer block, "[#]" and the item blocks separated by "<#>"; fields separated by the
// byte 0xA6; Windows-1252; Italian numbers and dates.
namespace outside {

// A line that does not read; nothing of the file is kept.
class FileOrdiniErrato : public std::runtime_error {
public:
    explicit FileOrdiniErrato(const QString &messaggio) : std::runtime_error(messaggio.toStdString()) {}
    QString Messaggio() const { return QString::fromStdString(what()); }
};

inline constexpr int kCampiOrdine = 15;
inline constexpr int kCampiCliente = 17;
inline constexpr int kCampiArticolo = 14;

struct LetturaOrdini {
    QString intestazione; // line 1 with "#" shown as blanks
    int ordini = 0;
    int articoli = 0;
    qint64 valore = 0; // the order totals in the firm's currency, ten-thousandths
};

// Decodes Windows-1252.
QString DaWindows1252(const QByteArray &bytes);

// Empties the Local tables EComOrd, EComCli and EComDet and fills them from the file's bytes, in
// one transaction. `cambia` converts an order total from the shop's currency into the firm's.
// Throws FileOrdiniErrato naming the line for a line without its three sections, a block without
// its number of fields, or an order number or total that does not read; the tables are then left
// empty. An order date is read when the order is registered: one that does not read fails that
// order alone.
LetturaOrdini LeggiFileOrdini(db::Database &local, const QByteArray &contenuto,
                              const std::function<double(double)> &cambia);

// The text of an order or item state code: "1" "Evaso" to "5" "Sospeso", empty for others.
QString TestoStato(const QString &codice);

// "Nivora Exchange File#1.0#Ordini#Update#" + date + "#" + time.
QString IntestazioneRisposta(const QDateTime &quando);

// The answer line of a rejected order: its number, state "4", an empty buyer, each item with
// status "4".
QString RigaRifiuto(const QString &idOrd, const QStringList &idArticoli);

// Writes the answer file (header and one line per order with Lav "3") under a temporary name,
// replacing the target; returns the number of rejected orders.
int ScriviRispostaRifiutati(db::Database &local, const QString &percorso, const QDateTime &quando);

} // namespace outside
