#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// "Valore Magazzino" (82): the rows the stock-value window left in Carrello, with the valuation
// date, the depot and the total value in the company currency.
class TRepValo : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepValo(QObject *owner);
    ~TRepValo() override;

    db::Query *Table1 = nullptr;
};

// "Controllo Giacenze Articoli" (109): each listed article's stock at the two dates of the
// stock-check window and their difference.
class TRepCGia : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepCGia(QObject *owner);
    ~TRepCGia() override;

    db::Query *Table1 = nullptr;
};

namespace warehouse {
// Registers 82 and 109 with the print manager.
void RegisterValoreReports();
} // namespace warehouse
