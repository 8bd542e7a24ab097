#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// 123 "Lista Articoli Inviati": the articles of the last group article table sent, by description,
// A4 landscape, headed with the day they were sent.
class TRepVar : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepVar(QObject *owner, db::Query &articoli);
};

namespace exchange {

// Registers 123 with the report registry.
void RegisterRepVar();

} // namespace exchange
