#pragma once

#include "masterdata/Soggetto.h"

namespace ui {
class DBCodeField;
}

// "Anagrafica Agenti": agents and area managers (AGENTI) with their commission rates. Leaving it
// hands the agent back only to the name search.
class TFAgenti : public masterdata::TFSoggetto {
    Q_OBJECT
public:
    explicit TFAgenti(QWidget *owner);
    ~TFAgenti() override;

    db::Table *Agenti = nullptr;

    ui::DBEdit *DBEdit1 = nullptr;       // "Codice", the focus field
    ui::DBEdit *DBEdit2 = nullptr;       // "Nominativo"
    ui::DBCodeField *CapoArea = nullptr; // "Capo Area"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();

    // The agent was just refused as its own area manager.
    bool m_capoRifiutato = false;
};

extern TFAgenti *FAgenti;

namespace masterdata {
extern const QString kCapoArea; // an agent chosen as its own area manager
}
