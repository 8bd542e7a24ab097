#pragma once

#include "masterdata/RepCodici.h"

namespace bookkeeping {

// 55 "Movimenti di Primanota": the lines found by the open journal search, as it lists them
// (landscape, no totals).
class TRepPri : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepPri(QObject *owner);
};

} // namespace bookkeeping
