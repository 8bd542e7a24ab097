#pragma once

#include "bookkeeping/RepScadComune.h"

#include <QDate>

namespace bookkeeping {

struct SceltaScadenze;

// 80 and 81 "Scadenzario" grouped by customer or supplier in name order: each partner's due
// dates with its totals, its credit line ("Fido", only when it has one) and its exposure; a
// new page per partner unless the settings' SaltoScadenze is "N".
class TRepScGru : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    TRepScGru(QObject *owner, int codice, const SceltaScadenze &scelta, const QDate &oggi);
};

} // namespace bookkeeping
