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
// ones passed over) with its EAN codes, priced at `listino`, with the last purchase cost up to
// `dallaData` (the list's "Dalla data"), as folder + "Art1" + n and folder + "Ean1" + n. Both
// files or none: the first goes when the second fails. Throws on failure. Returns the paths
// written.
QStringList EsportaAnagrafica(db::Database &main, const QList<int> &articoli, int numero,
                              const QString &cartella, int listino, const QDate &dallaData,
                              const QDate &oggi = QDate::currentDate(), db::Database *locale = nullptr);

// "Invio Giacenze": the stock per deposit of every article with a code, as folder + "Gia1" + n,
// also kept in the workstation's DocGia when `locale` is given. Throws on failure, leaving no
// file. Returns the path written.
QString InviaGiacenze(db::Database &main, int numero, const QString &cartella,
                      const std::function<void(int fatti, int totale)> &avanzamento = {},
                      db::Database *locale = nullptr);

struct OpzioniAggiornamentiGruppo {
    // Takes the packet's number, once the articles are claimed: a refused send takes none.
    std::function<int()> numero;
    QDate dallaData; // articles changed on or after this day
    QDate oggi = QDate::currentDate();
    int listino = 1;      // "Listino in uso"
    QString cartella;     // GruppoDiretto in direct mode, else CartellaUpload
    QString destinatario; // "Codice Destinatario"
    QString modemId;      // this installation's code: the same recipient means every shop
    bool diretto = false;
    bool inviaTutto = false;
    bool inviaGiacenze = false;
    std::function<double(int codArt)> giacenza;
    std::function<void(int fatti, int totale)> avanzamento;
    std::function<void()> copia;    // told when the articles are walked and the tables are written
    db::Database *locale = nullptr; // the workstation's tables DocArt, DocEan and DocGia
};

// "Invio Aggiornamenti" of the head office: the articles changed since the day that carry an EAN
// code, a PLU code above 0, or every one with the send-all setting, as "Art1" + n, "Ean1" + n and,
// with the stock setting, "Gar1" + n; for one shop in "Fatture" with the shop's code and a point
// in front. Articles marked for a shelf label carry the mark and lose it here. The files are
// written before the marks commit and removed when anything fails, so that a failure leaves no
// file and no mark. An article that another workstation is sending, or sent since this send read
// its list, refuses the whole send naming it (db::ItemTaken): no file, no number. Returns the
// paths written.
QStringList InviaAggiornamentiGruppo(db::Database &main, const OpzioniAggiornamentiGruppo &opzioni);

} // namespace exchange
