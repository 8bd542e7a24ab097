#pragma once

#include "bookkeeping/RepPar.h"

// 42 "Disponibilità Conti": the ledger window's open due dates with the closing balance carried
// forward and the running balance once each is settled.
class TRepDis : public bookkeeping::SchedaReport {
    Q_OBJECT
public:
    TRepDis(QObject *owner, TFPartitari &finestra);

private:
    double m_saldo = 0;
};
