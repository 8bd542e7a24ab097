#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Dataset;
class Query;
} // namespace db

// "Storia Segnalazioni" (72): the cut order and commitment lines of one article, order rows in
// maroon. Query1 takes the parameter Articolo.
class TRepSeg : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepSeg(QObject *owner);
    db::Query *Query1 = nullptr;
};

// "Lista Articoli in Ordine" (73): the cart as it is, with its four totals.
class TRepCar : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepCar(QObject *owner);
};

// "Fabbisogno Magazzino" (75): the requirement list of the open window, with its filter and
// order; covered articles in silver unless asked otherwise.
class TRepFab : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepFab(QObject *owner);
};

// "Articoli disponibili da consegnare" (67, 71): the local Consegna, grouped by article.
class TRepCons : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepCons(QObject *owner);
};

namespace orders {
// Registers 67, 71, 72, 73 and 75 with the print manager.
void RegisterOrdiniReports();
} // namespace orders
