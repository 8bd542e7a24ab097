#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TFPrimanota;
namespace bookkeeping {
class ElencoVettori;
}
namespace db {
class Query;
}
namespace printing {
class CodeBox;
class LookupBox;
} // namespace printing
namespace ui {
class DBGrid;
}

// "Evidenze Incassi Vettore": the open due dates of the cash-on-delivery documents one carrier
// delivered, their total, and the selected ones handed to a new journal window as a ready
// collection. Modeless, on top, owned by the main window.
class TRVettori : public QWidget {
    Q_OBJECT
public:
    explicit TRVettori(QWidget *owner);
    ~TRVettori() override;

    // "&Trova": refused without a carrier; failures are shown and the list stays closed.
    void Cerca();
    void CalcolaTotale();
    // "&Incasso": the selected due dates (a single listed row is not taken by itself).
    void Registra1Click();
    void Button5Click();
    void Stampa();

    bool BilancioAutomatico = true;

    db::Query *Query1 = nullptr;
    db::Query *Query2 = nullptr; // carriers: the suppliers
    std::unique_ptr<bookkeeping::ElencoVettori> Elenco;

    printing::CodeBox *DBLookupComboBox1 = nullptr;   // carrier
    printing::LookupBox *DBLookupComboBox3 = nullptr; // payment terms
    printing::LookupBox *DBLookupComboBox2 = nullptr; // currency
    QLineEdit *MaskEdit1 = nullptr;                   // "Dal"
    QLineEdit *MaskEdit2 = nullptr;                   // "Al"
    ui::DBGrid *DBGrid1 = nullptr;
    QLabel *Totale = nullptr;
    QPushButton *Trova = nullptr;
    QPushButton *ButtonStampa = nullptr;
    QPushButton *Dettagli = nullptr;
    QPushButton *Incasso = nullptr;
    QPushButton *Esci = nullptr;

    TFPrimanota *FPrimanota = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void ChiudiElenco();
    void CambiaDivisa();
};

// The open "Evidenze Incassi Vettore" that the carrier report reads (the last one created).
extern TRVettori *RVettori;
