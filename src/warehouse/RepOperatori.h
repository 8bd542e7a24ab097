#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// "Venduto Operatori" (155): what each operator sold at each deposit in the parameter dialog's
// period, article by article with its average price and its stock at the first three sales
// deposits; with "Riepilogo venduto sintetico" only the totals of each operator.
class TRepVOpe : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepVOpe(QObject *owner);
    ~TRepVOpe() override;

    db::Query *Query1 = nullptr;
    // The deposits whose stock the three columns show (0: none).
    int DepositiGiacenza[3] = {0, 0, 0};
};

namespace warehouse {
// Registers 155 with the print manager.
void RegisterOperatoriReports();
} // namespace warehouse
