#pragma once

#include "masterdata/CodeTableForm.h"

#include <functional>

namespace db {
class Dataset;
}
namespace ui {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBLookupCombo;
} // namespace ui

// "Causali Pagamento": the payment terms (PAGAMENTI), up to four instalments of days and per
// cents. The per cents add up to 0 or 100, and an immediate payment names its sub-account.
class TFPagamenti : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFPagamenti(QWidget *owner);
    ~TFPagamenti() override;

    db::Table *Pagamenti = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;                  // Pagamento, the focus field
    ui::DBEdit *Scad[4] = {};                       // "Programmazione Giorni" 1. to 4.
    ui::DBEdit *Perc[4] = {};                       // "Programmazione Rate %" 1. to 4.
    ui::DBCheckBox *DBCheckBox2 = nullptr;          // "Pagamento immediato"
    ui::DBLookupCombo *DBLookupComboBox1 = nullptr; // Disp_Nota, "Sottoconto"
    ui::DBComboBox *DBComboBox1 = nullptr;          // TipoScadenza

    // The checks of "&Conferma"; false when one failed (its message shown, its field focused).
    bool ControllaRecord();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    // While the sub-account look-up has the focus the shared sub-accounts show the default
    // payments group only.
    void FiltraSottoconti(bool on);

    std::function<bool(db::Dataset &)> m_filtroPrecedente;
    bool m_filtrato = false;
    bool m_filtroAttivoPrima = false;
};

extern TFPagamenti *FPagamenti;
