#pragma once

#include "masterdata/Istituti.h"

class QCheckBox;

namespace db {
class Query;
}
namespace printing {
class LookupBox;
}

// "Case Editrici": the publishers (EDITORI) by name, each with its distributor; list 154.
class TFEditori : public masterdata::TFGrigliaLibri {
    Q_OBJECT
public:
    explicit TFEditori(QWidget *owner);
    ~TFEditori() override;

    db::Query *Fornitori = nullptr;                   // the distributors' lookup list
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Ricerca"
    QCheckBox *CheckBox1 = nullptr;                   // "Visualizza case editrici stesso distributore"

    // Shows only the publishers of the current one's distributor, or all of them.
    void CheckBox1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TFEditori *FEditori;
