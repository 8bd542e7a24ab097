#pragma once

#include "masterdata/RepCodici.h"

namespace masterdata {

// "Distinta Base Articoli" (49): the components of the bill-of-materials form's current kit,
// grouped by kit with its description as heading, each with its cost and amount, and the kit
// cost in the summary.
class TRepDist : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepDist(QObject *owner);
    ~TRepDist() override;
};

// Registers 49 with the print manager's report codes.
void RegisterDistintaReport();

} // namespace masterdata
