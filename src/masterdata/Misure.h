#pragma once

#include "masterdata/CodeTableForm.h"

namespace ui {
class DBEdit;
}

// "Unità di Misura": the units of measure (MISURE), each with its reference unit and ratio.
class TFMisure : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFMisure(QWidget *owner);
    ~TFMisure() override;

    db::Table *Misure = nullptr;
    ui::DBEdit *DBEdit1 = nullptr; // Id_Mis, the focus field
    ui::DBEdit *DBEdit2 = nullptr; // Des_Mis
    ui::DBEdit *DBEdit3 = nullptr; // Rif_Mis
    ui::DBEdit *DBEdit4 = nullptr; // Rap_Mis

private:
    void BuildUi();
};

extern TFMisure *FMisure;
