#pragma once

#include "masterdata/RepCodici.h"

class TRicSche;
namespace db {
class Query;
}

// Report 96, "Piano Lavoro Schede Riparazioni": one line per card of the search form that asked,
// as filtered and ordered there. Nothing is printed for an empty result.
class TRepSLav : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepSLav(QObject *owner, TRicSche &ricerca);
    ~TRepSLav() override;

    db::Query *Query1 = nullptr;
};

namespace service {
// The card search that asked for a report: the nearest one among the owners of `owner`.
TRicSche *RicercaRichiedente(QObject *owner);
void RegisterSchedeReports();
} // namespace service
