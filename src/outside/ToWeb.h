#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TFImposta;
namespace db {
class Database;
}

// "Preparazione file aggiornamento sito web": shows the progress of the shipped-orders file.
class TToWeb : public QDialog {
    Q_OBJECT
public:
    explicit TToWeb(QWidget *owner = nullptr);

    QLabel *Trovati = nullptr; // "Documenti trovati"
    QLabel *Inviati = nullptr; // "Documenti inviati"
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button1 = nullptr; // "Chiudi"

    // Writes the file for the period typed in the confirmed parameter dialog, then tells the
    // outcome.
    void InviaDati(const TFImposta &impostazioni);
};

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

struct OpzioniOrdiniEvasi {
    QString hostDivisa;
    bool hostIva = false; // totals and prices with VAT
    QString hostUpload;
    QDateTime quando; // the header's date and time
    // Converts an amount between two currencies (TDati::Cambia).
    std::function<double(const QString &da, const QString &a, double importo)> cambia;
    // Told after every document read (how many so far, how many in all) and after every item
    // block written for the order being written.
    std::function<void(int trovati, int totale)> documento;
    std::function<void(int inviati)> articolo;
};

// The answer file of shipped orders: the web documents (Internet "S", a model that posts to the
// accounts) dated in the period, their lines with a web line number staged in the Local tables
// EComOrd and EComDet by web order, then one answer line per order written to HostUpload under
// a temporary name. An order shipped in several documents lists the items of all of them with
// their totals summed and the tracking number of the last. Returns the number of orders written.
int FileOrdiniEvasi(db::Database &main, db::Database &local, const QDate &inizio, const QDate &fine,
                    const OpzioniOrdiniEvasi &o);

// "Ordini Evasi" once its parameter dialog was confirmed: TToWeb owned by `owner`, shown
// modeless, writing the file.
void OrdiniEvasi(QWidget *owner, const TFImposta &impostazioni);

// Registers "Giacenza Articoli": writes the stock file to HostUpload; part of
// RegisterOutsideForms.
void RegistraGiacenzeWeb();

} // namespace outside
