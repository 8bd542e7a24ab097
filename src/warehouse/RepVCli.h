#pragma once

#include "masterdata/RepCodici.h"

// "Redditività Vendite" of the rows the sales profitability left in the local Reddito: per
// article (145, "Analitica ") or per department and sub-family (146, "Sintetica"). Both read the
// choices of the running "Redditività Vendite" (FVClienti).
class TRepVCli : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepVCli(QObject *owner);
    ~TRepVCli() override;
};

class TRepSCli : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepSCli(QObject *owner);
    ~TRepSCli() override;
};
