#pragma once

#include "masterdata/RepCodici.h"

namespace app {
struct ReportContext;
}
namespace db {
class Query;
}

// "Elenco Articoli" (69): the rows the negative-stock window lists, in its order.
class TRepGia : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepGia(QObject *owner);
    ~TRepGia() override;

    db::Query *Query1 = nullptr;
};

// "Modulo Inventario" (70): the count sheet of the document current in the document search (the
// context's dataset), one line per document line with its stock, its last inventory date and an
// empty frame for the counted quantity.
class TRepInv : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepInv(QObject *owner, const app::ReportContext &context);
    ~TRepInv() override;

    db::Query *Query4 = nullptr;
};

namespace warehouse {
// Registers 69 and 70 with the print manager.
void RegisterInventarioReports();
} // namespace warehouse
