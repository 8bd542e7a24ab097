#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace db {
class Query;
} // namespace db
namespace ui {
class DBGrid;
} // namespace ui

namespace orders {

// "Guida all'acquisto": for one article, its supplier rows with the net final price, the
// official catalogue, the past purchases and the weekly sales; "&Ordina" turns the chosen row
// into an order request. Modal; freed by its opener.
class TFLook : public QDialog {
    Q_OBJECT
public:
    // `situazione`: opened by an orders-in-progress window; `ordinabile` false: "&Ordina" stays
    // disabled (a window shown only as a view has no request form behind it).
    TFLook(QWidget *owner, bool situazione = false, bool ordinabile = true);

    double QuantitaRichiesta = 0;
    int GrigliaAttiva = 1; // 1 supplier rows, 3 past purchases, 0 any other

    // Sets the article of the lists and the labels.
    void Imposta(int codArt, const QString &codice, const QString &descrizione);

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    db::Query *Query1 = nullptr, *Query2 = nullptr, *Query3 = nullptr, *Query4 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr, *DBGrid3 = nullptr, *DBGrid4 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabCatalogo = nullptr, *TabStorico = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "&Attiva ricerca listini ufficiali"
    QPushButton *Ordina = nullptr, *Info = nullptr, *Esci = nullptr;
    QAction *Segnala1 = nullptr, *Info1 = nullptr, *Storia1 = nullptr;

    void OrdinaClick();
    void InfoClick();
    void StoriaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void CalcolaFornitore();
    void CalcolaCatalogo();
    void Catalogo();
    void MostraCatalogo(bool attiva);

    int m_codArt = 0;
    bool m_situazione = false;
    bool m_aperta = false;
    int m_aliquota = 0;
};

// Opens the purchase guide modally, unless the profile's stock handling is blocked; `quantita`
// is the quantity asked for.
void ApriGuida(QWidget *owner, int codArt, const QString &codice, const QString &descrizione, double quantita,
               bool situazione = false, bool ordinabile = true);

} // namespace orders
