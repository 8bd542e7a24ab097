#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// "Listino Agenti" (121): the articles of a document, line by line, with their prices in the
// three lists the settings give the agents.
class TRepRLis : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepRLis(QObject *owner, int seriePrima);
    ~TRepRLis() override;

    db::Query *Query1 = nullptr;
};

// "Elenco Articoli in Promozione" (122): the articles of one promotion, or of every promotion,
// a page for each list and promotion.
class TRepOff : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepOff(QObject *owner, int codicePromozione);
    ~TRepOff() override;

    db::Query *Query1 = nullptr;
};

namespace warehouse {
// Registers 121 and 122 with the print manager.
void RegisterPromozioniReports();
} // namespace warehouse
