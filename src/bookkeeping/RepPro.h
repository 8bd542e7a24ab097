#pragma once

#include "masterdata/RepCodici.h"

namespace rep {
class Label;
}

namespace bookkeeping {

// 26 "Provvigioni Agenti": the list of the open commissions window, with its mode, agent,
// period and currency in the header, the period's totals and the share payable on sales.
class TRepPro : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepPro(QObject *owner);

    rep::Label *Modalita = nullptr;
    rep::Label *Agente = nullptr;
    rep::Label *Periodo = nullptr;
};

} // namespace bookkeeping
