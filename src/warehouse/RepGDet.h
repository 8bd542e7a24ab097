#pragma once

#include "masterdata/RepCodici.h"

class TFGiacenze;

// 86 "Dettaglio Giacenze": the stock per batch or serial number that the stock window shows on its
// details page, with its total.
class TRepGDet : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepGDet(QObject *owner, TFGiacenze &finestra);
};

namespace warehouse {
// Registers 86 with the report registry.
void RegisterGiacenzeReport();
} // namespace warehouse
