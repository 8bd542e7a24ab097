#pragma once

#include "masterdata/CodeTableForm.h"

class QLabel;

namespace ui {
class DBEdit;
}

// "Codici Iva": the VAT codes with their rate (IVA). The till department of a rate is shown only
// when the devices are managed.
class TFIva : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFIva(QWidget *owner);
    ~TFIva() override;

    db::Table *Iva = nullptr;
    ui::DBEdit *DBEdit1 = nullptr; // Id_Iva, the focus field
    ui::DBEdit *DBEdit5 = nullptr; // Reparto, "Rep."
    QLabel *Label5 = nullptr;      // "Rep."

private:
    void BuildUi();
};

extern TFIva *FIva;
