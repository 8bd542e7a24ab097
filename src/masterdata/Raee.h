#pragma once

#include "masterdata/CodeTableForm.h"

namespace ui {
class DBEdit;
class DBLookupCombo;
} // namespace ui

// "Eco Contributi RAEE": the eco-contributions of electrical goods (RAEE). Leaving one of the
// two amounts works out the other at the VAT rate of the eco-contributions.
class TFRaee : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFRaee(QWidget *owner);
    ~TFRaee() override;

    db::Table *Raee = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;                  // Cod_Ecr, the focus field
    ui::DBEdit *DBEdit2 = nullptr;                  // Categoria
    ui::DBLookupCombo *DBLookupComboBox1 = nullptr; // Divisa
    ui::DBEdit *DBEdit3 = nullptr;                  // ImportoIE, "Contributo Iva E."
    ui::DBEdit *DBEdit4 = nullptr;                  // ImportoIC, "Contributo Iva C."

    // Leaving "Contributo Iva C.": the amount without VAT; leaving "Contributo Iva E.": with VAT.
    void DBEdit4Exit();
    void DBEdit3Exit();

private:
    void BuildUi();
    double Aliquota() const;
};

extern TFRaee *FRaee;
