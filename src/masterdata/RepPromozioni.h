#pragma once

#include "masterdata/RepCodici.h"

namespace masterdata {

// 47 "Calendario Promozioni": the promotion periods of the calendar form.
class TRepCal : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepCal(QObject *owner);
};

// 20 "Condizioni di Vendita": the sales agreements as the agreements form lists them (the whole
// table, or the agreements its search found).
class TRepCond : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepCond(QObject *owner);
};

// Registers reports 20 and 47 with the print manager.
void RegisterPriceReports();

} // namespace masterdata
