#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// The goods of documents with a depositary, and the deposit containers of customers: what was
// delivered (carico, lines whose causale has multiplier -1) and taken back (scarico, +1).

// "Giacenze Conto Deposito" (101): per article, the lines of the depositaries' documents and their
// stock; one depositary when the parameter dialog names one.
class TRepEst : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepEst(QObject *owner);
    ~TRepEst() override;

    db::Query *Query1 = nullptr;
};

// "Situazione Cauzioni" (102): the same over the customers' deposit containers.
class TRepCau : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepCau(QObject *owner);
    ~TRepCau() override;

    db::Query *Query1 = nullptr;
};

// "Situazione Cauzione" (103): the deposit containers of the article form's article, one line per
// customer.
class TRepCauz : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepCauz(QObject *owner);
    ~TRepCauz() override;

    db::Query *Query1 = nullptr;
};

namespace warehouse {
// Registers 101, 102 and 103 with the print manager.
void RegisterDepositiReports();
} // namespace warehouse
