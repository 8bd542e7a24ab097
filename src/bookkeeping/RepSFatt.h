#pragma once

#include "bookkeeping/RepPar.h"

class TStatFatt;

// 60 "Statistica Fatturato": the invoicing statistics window's list by document kind.
class TRepSFatt : public bookkeeping::SchedaReport {
    Q_OBJECT
public:
    TRepSFatt(QObject *owner, TStatFatt &finestra);
};
