#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Database;
class Query;
} // namespace db

// "Statistiche Fornitore" (100): the rows of the local Ordifor that the supplier purchase
// statistics left, in the order they were written, with the two years' purchases and sales, the
// markup, the last purchase and the stock; values or unit prices as the running form chose;
// A4 landscape. Reads its choices from FOrdiFor.
class TRepOrdF : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepOrdF(QObject *owner);
    ~TRepOrdF() override;

    db::Query *Table1 = nullptr;
};

namespace warehouse {
// The rows report 100 prints: every row of Ordifor, or with `soloGiacenza` those with stock.
int RigheOrdF(db::Database &local, bool soloGiacenza);
} // namespace warehouse
