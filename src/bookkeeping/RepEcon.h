#pragma once

#include "bookkeeping/RepScadComune.h"

#include <QDate>

namespace bookkeeping {

// The choices of the income statement: the period, by reference date (code 54) or registration
// date (45), and the cost centre (0: none) with its name.
struct SceltaEconomico {
    QDate inizio, fine;
    bool perRiferimento = false;
    int centro = 0;
    QString nomeCentro;
};

// Reduces the journal totals of the "Economico" groups in the period into the local table
// CENTRI (emptied first), one row per group, sub-account and currency. With a cost centre,
// registrations without one (Num_Mag 0) add an equal share, their amounts divided by
// PUNTATORI.Max_Dep (0 counts as 1), and those of another centre are not read.
void RiempiCentri(const SceltaEconomico &scelta);

// The rows of CENTRI by currency, group and sub-account: DARE and AVERE in the settings'
// currency, PARTITA by the group's source, MASTRO the group's description.
QList<QVariantMap> RigheEconomico();

// 45 and 54 "Conto Economico".
class TRepEcon : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    TRepEcon(QObject *owner, const SceltaEconomico &scelta);
};

} // namespace bookkeeping
