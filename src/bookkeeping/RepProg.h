#pragma once

#include "bookkeeping/RepScadComune.h"

#include <QDate>
#include <QHash>

namespace bookkeeping {

// The payment programme's choices: the period, the sub-account (0: every one above 0) and the
// currency of the amounts.
struct SceltaProgramma {
    QDate inizio, fine;
    int conto = 0;
    QString divisa;
};

// From the parameter dialog (FImposta), which must be open: the period, DBLookupComboBox1 and
// the currency of DBLookupComboBox3 (the settings' currency when none is chosen).
SceltaProgramma SceltaProgrammaDaImposta();

// Journal totals of the sub-accounts of the group PUNTATORI.Conto_Corrente, each registration's
// amounts changed into `divisa`: sub-account -> (Dare, Avere).
QHash<int, std::pair<double, double>> TotaliContiCorrenti(const QString &divisa);

// The due dates recorded on a sub-account, by sub-account and due date, with NDARE / NAVERE (the
// recorded amount in the chosen currency by the line's side), the document, the counterpart
// (SCADNOME), NOMECONTO (the sub-account's name) and the sub-account's journal totals (RDARE,
// RAVERE).
QList<QVariantMap> RigheProgramma(const SceltaProgramma &scelta);

// 43 "Partite Viaggianti": the payment programme, a group per sub-account with its current
// balance ("Saldo Attuale", as of `oggi`), the period's totals and the final balance.
class TRepProg : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    TRepProg(QObject *owner, const SceltaProgramma &scelta, const QDate &oggi);
};

} // namespace bookkeeping
