#pragma once

#include "masterdata/RepCodici.h"

namespace masterdata {

// 83 "Aggiornamenti Ricevuti": the received changes as the review form lists them, with old and
// new purchase and sale prices and their changes in percent.
class TRepVuq : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepVuq(QObject *owner);
    rep::Label *Divisa = nullptr;
};

void RegisterVuqReport();

} // namespace masterdata
