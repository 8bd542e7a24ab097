#pragma once

#include "masterdata/RepCodici.h"

#include <memory>

namespace db {
class Dataset;
class Query;
} // namespace db
namespace rep {
class TableSource;
}

// "Controllo Merce in Arrivo" (74): the lines of an order as the document search shows them, and
// under each line the customers who committed its article (name, telephone, quantity asked), for
// the order named on the reference line. Landscape.
class TRepArr : public masterdata::TRepElenco {
    Q_OBJECT
public:
    // `righe` are the search's lines, `richieste` its customer-request query (parameter
    // CODICEARTICOLO), `riferimento` the order's reference line.
    TRepArr(QObject *owner, db::Dataset &righe, db::Query &richieste, const QString &riferimento);
    ~TRepArr() override;

private:
    std::unique_ptr<rep::TableSource> m_richieste;
};

namespace orders {
// Registers 74 with the print manager: it prints for the document search that owns the manager.
void RegisterArriviReports();
} // namespace orders
