#pragma once

#include "masterdata/CodeTableForm.h"

class QRadioButton;

namespace db {
class Query;
}
namespace ui {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBRadioGroup;
} // namespace ui

// "Causali Magazzino": the stock causali (CODMAG). The multiplier of a causale follows its type
// on every post; the price-list updates apply to purchase causali only.
class TFCodMag : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFCodMag(QWidget *owner);
    ~TFCodMag() override;

    db::Table *CodMag = nullptr;
    db::Query *Query1 = nullptr;               // the causali of the current record's type
    ui::DBEdit *DBEdit1 = nullptr;             // Id_Mag, the focus field
    ui::DBEdit *DBEdit2 = nullptr;             // Des_Mag
    ui::DBComboBox *DBComboBox1 = nullptr;     // Tipo_Mov
    ui::DBComboBox *DBComboBox2 = nullptr;     // Ark_Rif
    ui::DBRadioGroup *DBRadioGroup1 = nullptr; // " Flag Causale "
    ui::DBRadioGroup *DBRadioGroup2 = nullptr; // " Aggiornamento listino acquisto "
    ui::DBRadioGroup *DBRadioGroup3 = nullptr; // " Aggiornamento listino vendita "
    ui::DBCheckBox *DBCheckBox1 = nullptr;     // "Usa per statistiche e calcolo prezzi"
    ui::DBCheckBox *DBCheckBox2 = nullptr;     // "Visualizza nelle informazioni acquisti articolo"
    QRadioButton *RadioButton1 = nullptr;      // "tutte le causali"
    QRadioButton *RadioButton2 = nullptr;      // "solo causali stesso tipo"

    void DBRadioGroup1Change();
    // Shows the list's view chosen in " Visualizza " for the current record.
    void AggiornaVista();

protected:
    void ShowListPanel() override;

private:
    void BuildUi();
};

extern TFCodMag *FCodMag;
