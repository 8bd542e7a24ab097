#pragma once

#include "bookkeeping/RepPar.h"
#include "platform/core/Money.h"

namespace bookkeeping {
// The texts of one statement.
struct TestiEstratto {
    QString mastro, conto; // the group's and the sub-account's names
    QString dal, al;       // the period as typed
    QString divisa;        // the company currency's code
};
} // namespace bookkeeping

// The statement of one sub-account ("Partitari"), printed straight to the printer: the lines of
// the period in the company currency, or, when there is none, the closing balance in the header.
class TRepTPar : public bookkeeping::SchedaContabile {
    Q_OBJECT
public:
    TRepTPar(QObject *owner, db::Dataset &righe, Money iniziale, Money finale,
             const bookkeeping::TestiEstratto &testi);
};
