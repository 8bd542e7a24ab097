#pragma once

#include "masterdata/CodeTableForm.h"

class QLabel;
class QPushButton;

namespace db {
class Table;
}
namespace ui {
class DBCodeField;
class DBEdit;
class DBGrid;
} // namespace ui

// "Assistenze": the service centres, with the price basis, variation and deposit of the parts
// of each intervention type (DETTASS) and the settings of their warranty-claim file. Prints
// report 91. Modeless; frees itself when closed.
class TFAssistenze : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFAssistenze(QWidget *owner);
    ~TFAssistenze() override;

    db::Table *Assistenze = nullptr;
    db::Table *DettAss = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;        // "Codice"
    ui::DBCodeField *Fornitore = nullptr; // "Codice Contabile"
    ui::DBGrid *DBGrid2 = nullptr;        // the intervention types
    QLabel *Image1 = nullptr;             // the centre's logo
    QPushButton *Sfoglia = nullptr;

    void SfogliaClick();
    void MostraDettaglio();
    void MostraLogo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
};

namespace service {
// The rules of a centre's detail rows: a new row starts at purchase price, 0 % and the
// reference deposit; a deposit must be above 0.
void InstallDettAssRules(db::Table &dettAss);
} // namespace service

extern TFAssistenze *FAssistenze;
