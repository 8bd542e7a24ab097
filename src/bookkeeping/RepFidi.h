#pragma once

#include "bookkeeping/RepScadComune.h"

namespace bookkeeping {

// Customers with a credit line and at least one due date: RATE (open amounts) and SOSPESI
// (recorded amounts) in the company currency, signed so that amounts due from the customer
// count as exposure; FIDO the credit line in the settings' currency and DISPONIBILE what is left
// of it (both empty for a credit line that does not come out above 0).
QList<QVariantMap> RigheFidi();

// 85 "Situazione Fidi Clienti".
class TRepFidi : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    explicit TRepFidi(QObject *owner);
};

} // namespace bookkeeping
