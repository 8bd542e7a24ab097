#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// "Lista Arrivi di Magazzino" (107, landscape): the purchase lines counted in stock into the
// reference deposit and registered in the period, with the till's EAN and PLU codes, the standing
// sale price of the affiliates' list and the promotion of that list still running today.
class TRepArm : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepArm(QObject *owner, const QDate &inizio, const QDate &fine);
    ~TRepArm() override;

    db::Query *Query1 = nullptr;
};

namespace warehouse {
// Registers 107 with the print manager.
void RegisterArriviReports();
} // namespace warehouse
