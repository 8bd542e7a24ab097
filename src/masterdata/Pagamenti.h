#pragma once

#include "masterdata/CodeTableForm.h"

namespace ui {
class DBCheckBox;
class DBCodeField;
class DBComboBox;
class DBEdit;
} // namespace ui

// "Causali Pagamento": the payment terms (PAGAMENTI), up to four instalments of days and per
// cents. The per cents add up to 0 or 100, and an immediate payment names its sub-account.
class TFPagamenti : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFPagamenti(QWidget *owner);
    ~TFPagamenti() override;

    db::Table *Pagamenti = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;                // Pagamento, the focus field
    ui::DBEdit *Scad[4] = {};                     // "Programmazione Giorni" 1. to 4.
    ui::DBEdit *Perc[4] = {};                     // "Programmazione Rate %" 1. to 4.
    ui::DBCheckBox *DBCheckBox2 = nullptr;        // "Pagamento immediato"
    ui::DBCodeField *DBLookupComboBox1 = nullptr; // Disp_Nota, "Sottoconto", default payments group
    ui::DBComboBox *DBComboBox1 = nullptr;        // TipoScadenza

    // The checks of "&Conferma"; false when one failed (its message shown, its field focused).
    bool ControllaRecord();

private:
    void BuildUi();
};

extern TFPagamenti *FPagamenti;
