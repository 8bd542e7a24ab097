#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace bookkeeping {
class NomiConti;
}
namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Ricerca Primanota": journal lines found by registration date, protocol or amount; modal and
// on top. Owned by the journal window, a chosen row becomes the registration the journal shows.
class TRPrima : public QDialog {
    Q_OBJECT
public:
    explicit TRPrima(QWidget *owner);
    ~TRPrima() override;

    // datareg, divisa, generale, tiporeg, importo, descrizione, cod_mas, cod_sub, segno;
    // calculated Conto and Partita.
    db::Query *Query1 = nullptr;

    QComboBox *ComboBox1 = nullptr; // "Campo di ricerca"
    QComboBox *ComboBox2 = nullptr; // "Condizione"
    QComboBox *ComboBox3 = nullptr; // "Mostra risultati ordinati per"
    QLineEdit *Edit1 = nullptr;     // "Valore da cercare"
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Cerca = nullptr;  // "&Inizia Ricerca"
    QPushButton *Chiudi = nullptr; // "&Chiudi"
    QPushButton *Stampa = nullptr; // "&Stampa"

    // "&Inizia Ricerca": a value that does not convert is refused, the grid stays as it was.
    void IniziaRicerca();
    // A double-click or Enter on a row.
    void Scegli();
    void StampaRicerca();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void Compatta(bool compatta);

    std::unique_ptr<bookkeeping::NomiConti> m_nomi;
    bool m_mostrato = false; // the search was set up when the window first showed
};

// The open search window, read by its report.
extern TRPrima *RPrima;
