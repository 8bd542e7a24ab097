#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

namespace bookkeeping {

// 128 "Disallineamento Partitari": the accounts of the last misalignment run (local table
// Carico) in the order they were found, grouped by source, with the two balances and their
// difference.
class TRepAll : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepAll(QObject *owner);
    ~TRepAll() override;

    db::Query *Carico = nullptr;
};

} // namespace bookkeeping
