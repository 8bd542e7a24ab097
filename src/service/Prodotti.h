#pragma once

#include "masterdata/CodeTableForm.h"

class QLabel;
class QPushButton;

namespace db {
class Table;
}
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

// "Prodotti Finiti": the appliance models with the labour fee of each intervention type
// (DETTPROD) and a picture. Prints report 92. Opened by the picker's "&Nuovo" it starts on a new
// model and hands the model back to the picker when left with "&Esci". Modeless; frees itself
// when closed.
class TFProdotti : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFProdotti(QWidget *owner);
    ~TFProdotti() override;

    db::Table *ProdFiniti = nullptr;
    db::Table *DettProd = nullptr;
    ui::DBEdit *DBEdit1 = nullptr; // "Modello"
    ui::DBGrid *DBGrid2 = nullptr; // the intervention types
    QLabel *Image1 = nullptr;      // the picture
    QLabel *Icona = nullptr;       // shown when the model has a picture
    QPushButton *Sfoglia = nullptr;
    QPushButton *Trova = nullptr;

    void TrovaClick(); // "&Trova", F5
    void SfogliaClick();
    void VisualizzaFoto();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildUi();
    void MostraDettaglio();
    void Scorri();

    QString m_uscita; // the model current when "&Esci" was pressed
    bool m_esci = false;
};

namespace service {
// A new model's detail row starts with the company currency and no fee.
void InstallDettProdRules(db::Table &dettProd);
} // namespace service

extern TFProdotti *FProdotti;
