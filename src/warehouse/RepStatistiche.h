#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// "Rilevazione Venduto" (106): the articles moved in the period of the report-parameter dialog,
// with loaded and unloaded quantities, sales value, list price and last supplier, and their
// totals; A4 landscape.
class TRepMov : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepMov(QObject *owner);
    ~TRepMov() override;

    db::Query *Query4 = nullptr;
};

// "Variazioni Prezzi Acquisto" (130): the purchase prices listed in the local Carrello, one group
// per article with its current sale price, the promotion running today and the markups over
// each purchase price; A4 landscape.
class TRepVPre : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepVPre(QObject *owner);
    ~TRepVPre() override;

    db::Query *Carrello = nullptr;
};

namespace warehouse {
// Registers 106 and 130 with the print manager and the two jobs of the main window.
void RegisterStatisticheReports();
void RegisterStatisticheCommands();
} // namespace warehouse
