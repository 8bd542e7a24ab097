#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace db {
class Database;
}

// What goes back to the web shop besides the rejections: amounts in its own format and the
// stock file of the published articles.
namespace outside {

// "##########.##" with "." for the decimal point: at most two decimals, no trailing zeros, no
// digit before the point below 1 (".5"), no grouping, empty for zero.
QString ImportoWeb(double valore);

// `"Codice_articolo","qta"`, then one line per article with Internet "S": its Id_Web, else its
// Id_Art, and its stock rounded to a whole number (halves to even) when above zero, else 0. A quote inside a
// code is doubled so that the line still reads as two fields.
QByteArray FileGiacenzeWeb(db::Database &main, const std::function<double(int)> &giacenza);

// Registers "Giacenza Articoli": writes the stock file to HostUpload; part of
// RegisterOutsideForms.
void RegistraGiacenzeWeb();

} // namespace outside
