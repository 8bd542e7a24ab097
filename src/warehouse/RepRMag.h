#pragma once

#include "masterdata/RepCodici.h"

#include <memory>

namespace rep {
class TableSource;
}

class TRMagazzino;

// "Elenco Articoli" of the stock movement search: every movement (77, on the search's detail
// list) or one total per article (87, on its summary list), with the searched period and its
// totals. Both read the search window that prints them.
class TRepRMag : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepRMag(QObject *owner, TRMagazzino &finestra);
    ~TRepRMag() override;

private:
    // The batch rows of the movement printed, while the search shows "Dettaglio".
    std::unique_ptr<rep::TableSource> m_dettagli;
};

class TRepSMag : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepSMag(QObject *owner, TRMagazzino &finestra);
};

namespace warehouse {
// Registers 77 and 87 with the report registry.
void RegisterMovimentiReports();
} // namespace warehouse
