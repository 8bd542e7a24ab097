#pragma once

#include "masterdata/RepCodici.h"

#include <QList>

namespace db {
class Database;
class Query;
} // namespace db

// The purchase, distribution and depot-network lists of the article-selection dialog. Like the
// other price lists they print the dialog's article query with its options.

// "Giacenze Magazzino" (98, page title "Listino Acquisto"): each article's sales price, last
// purchase cost and stock.
class TRepALis : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepALis(QObject *owner);
    ~TRepALis() override;

    db::Query *Query1 = nullptr;
};

// "Listino Distribuzione" (156): the list for large retailers, with the price per reference
// unit and the pallet make-up.
class TRepLDis : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepLDis(QObject *owner);
    ~TRepLDis() override;

    db::Query *Query1 = nullptr;
};

// "Articoli Magazzino" (157): the articles with their stock in the first five operational
// depots, by depot number.
class TRepGDep : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepGDep(QObject *owner);
    ~TRepGDep() override;

    db::Query *Query1 = nullptr;
};

namespace warehouse {
// The sales list of the purchase list: the "Battente" format's first list, else the number
// typed (1 when it is not a number or below 0).
int ListinoAcquisti(db::Database &main, const QString &digitato);
// The first five depots that are not administrative, by number: number and name.
QList<std::pair<int, QString>> DepositiRete(db::Database &main);
// Registers 98, 156 and 157 with the print manager.
void RegisterDistribuzioneReports();
} // namespace warehouse
