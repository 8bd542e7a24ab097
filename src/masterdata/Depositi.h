#pragma once

#include "masterdata/CodeTableForm.h"

namespace ui {
class DBCheckBox;
class DBEdit;
} // namespace ui

// "Depositi": the company's sites, stores and cost centres (DEPOSITI).
class TFDepositi : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFDepositi(QWidget *owner);
    ~TFDepositi() override;

    db::Table *Depositi = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;         // Num_Mag, the focus field
    ui::DBEdit *DBEdit2 = nullptr;         // Magazzino
    ui::DBCheckBox *DBCheckBox1 = nullptr; // "Magazzino Resi"
    ui::DBCheckBox *DBCheckBox2 = nullptr; // "Sede Amministrativa"

private:
    void BuildUi();
};

extern TFDepositi *FDepositi;
