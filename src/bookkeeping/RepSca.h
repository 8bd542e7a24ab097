#pragma once

#include "masterdata/RepCodici.h"

class TRScadenze;

// 27 "Partite in Scadenza": the list of "Ricerca Scadenze" as it shows it, with the account, the
// date and currency, and the window's five totals and credit line.
class TRepSca : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepSca(QObject *owner, TRScadenze &finestra);

    rep::Label *Conto = nullptr;
    rep::Label *Partner = nullptr;
    rep::Label *Telefono = nullptr;
    rep::Label *Localita = nullptr;
    rep::Label *Data = nullptr;

private:
    void Intestazione(TRScadenze &finestra);
};

namespace bookkeeping {
// Registers report 27 with the print manager.
void RegisterScadenzeReports();
} // namespace bookkeeping
