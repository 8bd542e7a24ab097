#pragma once

#include "masterdata/CodeTableForm.h"

class QTabWidget;

namespace ui {
class DBCodeField;
class DBEdit;
class DBGrid;
class DBLookupCombo;
} // namespace ui

// "Reparti Merceologici": the departments (REPARTI) with their VAT code and sub-accounts, and
// their sub-families (SUBFAMIGLIE) on a page of their own. A department with articles cannot be
// deleted.
class TFReparti : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFReparti(QWidget *owner);
    ~TFReparti() override;

    db::Table *Reparti = nullptr;
    db::Table *SubFamiglie = nullptr;
    QTabWidget *PageControl1 = nullptr; // "Generale", "SubFamiglie", "Elenco"
    QWidget *TabGenerale = nullptr;
    QWidget *TabSubFamiglie = nullptr;
    QWidget *TabElenco = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;                  // Id_Rep, the focus field
    ui::DBLookupCombo *DBLookupComboBox1 = nullptr; // Cod_Iva
    ui::DBCodeField *DBLookupComboBox2 = nullptr;   // Acq_Nota
    ui::DBCodeField *DBLookupComboBox3 = nullptr;   // Acq_Iva
    ui::DBCodeField *DBLookupComboBox4 = nullptr;   // Vend_Nota
    ui::DBCodeField *DBLookupComboBox5 = nullptr;   // Vend_Iva
    ui::DBGrid *DBGrid2 = nullptr;                  // the sub-families

    void PageControl1Change();

protected:
    void ShowListPanel() override;
    void HideListPanel() override;
    bool ListPanelVisible() const override;

private:
    void BuildUi();
};

extern TFReparti *FReparti;
