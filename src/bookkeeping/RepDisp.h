#pragma once

#include "bookkeeping/RepScadComune.h"

#include <QDate>
#include <QHash>

namespace bookkeeping {

// The choices of the availability register: the period, the sub-account of the availability
// group (0: all of them) and the counterpart group (0: any).
struct SceltaDisponibilita {
    QDate inizio, fine;
    int sottoconto = 0;
    int mastro = 0;
};

// The register's rows: the lines of the group PUNTATORI.Conto_Disp in the period, by
// sub-account, date and registration, with ENTRATE (Dare) or USCITE (the other side) in the
// settings' currency, NOMESOT, and DATAREG and DATARIF as text.
QList<QVariantMap> RigheDisponibilita(const SceltaDisponibilita &scelta);
// Every line of the registrations of those rows, by registration (PROTOCOLLO): the group's
// description (CONTO), PARTITA by the group's source, ENTRATE or USCITE as above.
QHash<int, QList<QVariantMap>> ContropartiteDisponibilita(const SceltaDisponibilita &scelta);

// 29 "Registro Disponibilità": a page per availability sub-account; under each line, the other
// lines of its registration.
class TRepDisp : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    TRepDisp(QObject *owner, const SceltaDisponibilita &scelta);

    rep::TableSource *Contropartite = nullptr;

private:
    QHash<int, QList<QVariantMap>> m_contropartite;
};

} // namespace bookkeeping
