#pragma once

#include "bookkeeping/RepPar.h"

#include <memory>

class TStatVend;

// 59 "Statistiche Venduto": both views of the sales statistics window, by weekday and by month.
class TRepSVend : public bookkeeping::SchedaReport {
    Q_OBJECT
public:
    TRepSVend(QObject *owner, TStatVend &finestra);
    ~TRepSVend() override;

private:
    std::unique_ptr<rep::TableSource> m_righe;
};
