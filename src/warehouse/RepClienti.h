#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// "Documenti da Fatturare" (88): the customers' documents of deferred invoicing not yet invoiced,
// in the parameter dialog's period, by date or by customer (a group each, on a page of its own
// when the settings say SaltoScadenze).
class TRepBoGru : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepBoGru(QObject *owner);
    ~TRepBoGru() override;

    db::Query *Query1 = nullptr;
};

// "Elenco Crediti Clienti" (129): the balance of each customer's accounted lines, of one customer
// category when the parameter dialog names one.
class TRepCre : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepCre(QObject *owner);
    ~TRepCre() override;

    db::Query *Query1 = nullptr;
};

namespace warehouse {
// What a document charges for a stock line (alias m) with VAT, in the line's currency: quantity by
// unit price, less the four discounts and the discount in value; a line under a free-goods VAT
// code only its VAT. Free goods of a line (ColliOmaggio) carry no value.
QString ValoreRigaIC();
// Registers 88 and 129 with the print manager.
void RegisterClientiReports();
} // namespace warehouse
