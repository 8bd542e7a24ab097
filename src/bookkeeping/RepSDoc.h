#pragma once

#include "bookkeeping/RepScadComune.h"

namespace db {
class Query;
}

namespace bookkeeping {

// 84 "Riepilogo Documenti": document totals per customer or supplier and document kind. Its
// opener (printing::ReportDocumenti) completes and opens Query1 after creating the form; the
// titles follow the choices of the parameter dialog (FImposta).
class TRepSDoc : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    explicit TRepSDoc(QObject *owner);
    ~TRepSDoc() override;

    db::Query *Query1 = nullptr;
};

} // namespace bookkeeping
