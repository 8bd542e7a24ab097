#pragma once

#include "bookkeeping/RepScadComune.h"

namespace bookkeeping {
struct SceltaScadenze;
}

namespace warehouse {

// The due dates of the customers' documents that carry an agent's commission, in the period,
// agent by agent and customer by customer (one agent when `agente` is above 0), with the
// customer's credit line (NFIDO), the agent's code (ID_AGE) and the customer's name, code,
// telephones and address; amounts in the settings' currency.
QList<QVariantMap> RigheScadenzeClientiAgenti(const bookkeeping::SceltaScadenze &scelta, int agente,
                                              const QDate &oggi);

// Registers 134 with the print manager.
void RegisterScadenzeAgentiReports();

} // namespace warehouse

// "Scadenzario" of the agents (134): each customer's due dates under its agent, with its totals,
// its credit line ("Fido", only when it has one) and its exposure; due dates reached by today in
// bold; a new page per customer when the settings' SaltoScadenze says so.
class TRepAgGru : public bookkeeping::rapporti::TRepRapporto {
    Q_OBJECT
public:
    TRepAgGru(QObject *owner, const bookkeeping::SceltaScadenze &scelta, int agente, const QDate &oggi);
};
