#pragma once

#include "masterdata/CodeTableForm.h"

namespace ui {
class DBEdit;
}

// "Codici Imballi": the kinds of packaging (IMBALLI).
class TFImballi : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFImballi(QWidget *owner);
    ~TFImballi() override;

    db::Table *Imballi = nullptr;
    ui::DBEdit *DBEdit1 = nullptr; // Id_Imb, the focus field
    ui::DBEdit *DBEdit2 = nullptr; // Des_Imb

private:
    void BuildUi();
};

extern TFImballi *FImballi;
