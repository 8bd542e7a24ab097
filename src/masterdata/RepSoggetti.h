#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

namespace masterdata {

// "Elenco Nominativi Clienti" (landscape): the customers of a dataset in its order, skipping
// those whose Stampa is false: the customer form's table (11), the name search's list (16), or
// another list of customers it is pointed at.
class TRepCli : public TRepElenco {
    Q_OBJECT
public:
    TRepCli(QObject *owner, db::Dataset &rows);
};

// "Elenco Nominativi Fornitori" (landscape): the supplier form's table (12) or the name
// search's list (17), skipping rows whose Stampa is false.
class TRepFor : public TRepElenco {
    Q_OBJECT
public:
    TRepFor(QObject *owner, db::Dataset &rows);
};

// "Elenco Nominativi Agenti" (13, 18): each agent that represents suppliers, with the
// suppliers and the class of goods each supplies.
class TRepAge : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepAge(QObject *owner);
    db::Query *Query1 = nullptr;
};

// Registers the partner lists with the print manager's codes (11, 12, 13, 16, 17, 18).
void RegisterSubjectReports();

} // namespace masterdata
