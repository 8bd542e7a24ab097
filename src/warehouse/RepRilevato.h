#pragma once

#include "masterdata/RepCodici.h"
#include "platform/report/DataSource.h"

#include <memory>

// The supplier statistics in the local Ordifor, printed from the open TFRilevato (FRilevato):
// "Rilevazione Venduto" (105), the window's sales per supplier, and "Statistiche Fornitore"
// (131), the order sheet.
class TRepRil : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepRil(QObject *owner);
    ~TRepRil() override;
};

class TRepOrdC : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepOrdC(QObject *owner);
    ~TRepOrdC() override;

private:
    std::unique_ptr<rep::TableSource> m_depositi; // the window's sales of the article per deposit
};

namespace warehouse {
// "Ultima settimana" for one week, else "Ultime " N " settimane".
QString TestoSettimane(int settimane);
} // namespace warehouse
