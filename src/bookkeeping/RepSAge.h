#pragma once

#include "bookkeeping/RepScadComune.h"

#include <QDate>

namespace bookkeeping {

struct SceltaScadenze;

// The due dates of the documents that carry agent commissions, once per commission row, under
// each agent concerned (all agents, or the one chosen), with the partner by the source of the
// line's ledger group; amounts in the settings' currency.
QList<QVariantMap> RigheScadenzeAgenti(const SceltaScadenze &scelta, int agente, const QDate &oggi);

// 44 "Scadenze per Agente": a page per agent with "Totale Agente Periodo", and "Totale Generale
// Periodo" on a page of its own.
class TRepSAge : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    TRepSAge(QObject *owner, const SceltaScadenze &scelta, int agente, const QDate &oggi);
};

} // namespace bookkeeping
