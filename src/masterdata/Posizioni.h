#pragma once

#include "masterdata/CodeTableForm.h"

namespace ui {
class DBEdit;
}

// "Classi Nominativi": the positions, groups and partner classes (POSIZIONI).
class TFPosizioni : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFPosizioni(QWidget *owner);
    ~TFPosizioni() override;

    db::Table *Posizioni = nullptr;
    ui::DBEdit *DBEdit1 = nullptr; // Id_Pos, the focus field

private:
    void BuildUi();
};

extern TFPosizioni *FPosizioni;
