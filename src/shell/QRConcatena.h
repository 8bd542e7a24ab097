#pragma once

#include "masterdata/RepCodici.h"

// Report 108 "Concatenamenti Persi": the documents of the stock lines whose article link is lost,
// as the open link check (FVerifica) found them.
class TRepCon : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepCon(QObject *owner);
};

namespace shell {
// Registers the reports of the maintenance forms (code 108).
void RegisterMaintenanceReports();
} // namespace shell
