#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Database;
}

// The group tables written to the exchange folders: the label list's articles and the stock.
namespace exchange {

// "Art1" + the number in four digits, and likewise "Ean1", "Gar1", "Gia1".
QString NomeGruppo(const QString &prefisso, int numero);

// "Esporta Anagrafica": the calendar rows and every article of the list (Cod_Art; 0 or missing
// ones passed over) with its EAN codes, priced at `listino`, as folder + "Art1" + n and
// folder + "Ean1" + n. Both files or none: the first goes when the second fails. Throws on
// failure. Returns the paths written.
QStringList EsportaAnagrafica(db::Database &main, const QList<int> &articoli, int numero,
                              const QString &cartella, int listino, const QDate &oggi = QDate::currentDate());

// "Invio Giacenze": the stock per deposit of every article with a code, as folder + "Gia1" + n.
// Throws on failure, leaving no file. Returns the path written.
QString InviaGiacenze(db::Database &main, int numero, const QString &cartella,
                      const std::function<void(int fatti, int totale)> &avanzamento = {});

} // namespace exchange
