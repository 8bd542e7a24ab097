#pragma once

#include "masterdata/CodeTableForm.h"

class QRadioButton;

namespace db {
class Query;
}
namespace ui {
class DBEdit;
class DBLookupCombo;
} // namespace ui

// "Sottoconti": the sub-accounts of the ledger groups (SOTTOCONTI). Moving a sub-account to
// another group moves its journal lines with it, in the confirming transaction.
class TFSottoconti : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFSottoconti(QWidget *owner);
    ~TFSottoconti() override;

    db::Table *Sottoconti = nullptr;
    db::Table *Mastri = nullptr;                    // the groups offered by the look-up
    db::Query *Query1 = nullptr;                    // the sub-accounts of the current record's group
    ui::DBLookupCombo *DBLookupComboBox1 = nullptr; // Cod_Mas, the focus field
    ui::DBLookupCombo *DBLookupComboBox2 = nullptr; // the group of the same-group view (disabled)
    ui::DBEdit *DBEdit1 = nullptr;                  // Sottoconto
    QRadioButton *RadioButton1 = nullptr;           // "tutti i sottoconti"
    QRadioButton *RadioButton2 = nullptr;           // "solo sottoconti stesso mastro "

    void AggiornaVista();
    // Before the post: the journal lines follow a sub-account moved to another group.
    void SpostaPrimanota();

protected:
    void ShowListPanel() override;
    void HideListPanel() override;

private:
    void BuildUi();
    void Sorgente(db::Dataset *dataset);
};

extern TFSottoconti *FSottoconti;
