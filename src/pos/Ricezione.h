#pragma once

#include "pos/Vendite.h"

#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QSpinBox;
class QTabBar;
class TDati;

namespace db {
class Database;
}

// "Ricezione Dati Vendita": a sales file left from an earlier day is completed or archived, the
// device driver fetches the day's sales, and the posting form opens on what it left.
namespace pos {

// The parameter line of the till sales reception for the model `routine` (ModelloCassa's
// parametriRicezione): the date put into the settings' line, the till mask, the line unchanged or
// nothing.
struct ParametriCasse {
    QString routine;
    QString parametriRx; // PosParamRx
    QString parametriTx; // PosParamTx
    bool batch = false;  // PosBatch
    int casse = 0, dalla = 1, alla = 1;
    QString data; // today in the system's short date format
};
QString ParametriRicezione(const ParametriCasse &p);

// The PLU reload of "Berkel XMA 1.3.7": every PLU code with the price of the label format's two
// lists today.
QByteArray RicaricaBerkelCX(db::Database &main, int decimaliImporti, const QDate &oggi);

// A sales file found when the reception starts: archived under the folder's name for the
// device and the reference deposit, then deleted. Returns the archive name; throws db::Error when
// the copy fails (the file then stays).
QString ArchiviaPendente(const QString &file, const QString &cartella, Periferica tipo, int deposito);

// "Ricevi": the reception form.
class TFRicevi : public QDialog {
    Q_OBJECT
public:
    explicit TFRicevi(QWidget *owner);
    ~TFRicevi() override;

    void Button1Click(); // "&Ricevi"

    QString Programma;
    QString Parametri;

    QTabBar *PageControl1 = nullptr; // "Barriera Casse", "Rete Bilance"
    QLabel *LabelCassa = nullptr, *LabelBilancia = nullptr;
    QSpinBox *SpinDalla = nullptr, *SpinAlla = nullptr;
    QPushButton *Button1 = nullptr; // "&Ricevi"
    QPushButton *Button2 = nullptr; // "&Esci"

private:
    void PassoBilancia(const QString &modello);
};

// The main window's "Ricezione Dati Vendita" (Label168Click).
void RicezioneDatiVendita(QWidget *owner);

} // namespace pos
