#pragma once

#include "masterdata/Soggetto.h"

// "Anagrafica Agenti": agents and area managers (AGENTI) with their commission rates. Leaving it
// hands the agent back only to the name search.
class TFAgenti : public masterdata::TFSoggetto {
    Q_OBJECT
public:
    explicit TFAgenti(QWidget *owner);
    ~TFAgenti() override;

    db::Table *Agenti = nullptr;

    ui::DBEdit *DBEdit1 = nullptr; // "Codice", the focus field
    ui::DBEdit *DBEdit2 = nullptr; // "Nominativo"
    ui::DBLookupCombo *CapoArea = nullptr;

private:
    void BuildUi();
};

extern TFAgenti *FAgenti;

namespace masterdata {
extern const QString kCapoArea; // an agent chosen as its own area manager
}
