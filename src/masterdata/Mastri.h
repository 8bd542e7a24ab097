#pragma once

#include "masterdata/CodeTableForm.h"

class QRadioButton;

namespace db {
class Query;
}
namespace ui {
class DBComboBox;
class DBEdit;
} // namespace ui

// "Mastri": the ledger groups of the chart of accounts (MASTRI). The list panel shows the groups
// or the sub-accounts of the current group.
class TFMastri : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFMastri(QWidget *owner);
    ~TFMastri() override;

    db::Table *Mastri = nullptr;
    db::Query *Query1 = nullptr;           // the sub-accounts of the current group
    ui::DBEdit *DBEdit1 = nullptr;         // Des_Mas, the focus field
    ui::DBComboBox *DBComboBox1 = nullptr; // Tipo
    ui::DBComboBox *DBComboBox2 = nullptr; // Fonte
    ui::DBComboBox *DBComboBox3 = nullptr; // Statistiche
    QRadioButton *RadioButton1 = nullptr;  // "tutti i mastri"
    QRadioButton *RadioButton2 = nullptr;  // "sottoconti mastro corrente"

    void AggiornaVista();

protected:
    void ShowListPanel() override;
    // The list prints by type; browsing goes on in code order afterwards.
    void BeforePrint() override;
    void AfterPrint() override;

private:
    void BuildUi();
};

extern TFMastri *FMastri;
