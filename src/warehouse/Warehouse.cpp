#include "warehouse/Warehouse.h"

#include "app/Commands.h"
#include "warehouse/Magazzino.h"
#include "warehouse/RepAgenti.h"
#include "warehouse/RepClienti.h"
#include "warehouse/RepColli.h"
#include "warehouse/RepDepositi.h"
#include "warehouse/RepListini.h"
#include "warehouse/RepOperatori.h"
#include "warehouse/RepPromozioni.h"
#include "warehouse/RepRMag.h"

namespace warehouse {

void RegisterWarehouseForms()
{
    app::FormCommand ricerca;
    ricerca.create = [](QWidget *owner) -> QWidget * { return new TRMagazzino(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RicercaMovimenti, std::move(ricerca));
}

void RegisterWarehouseReports()
{
    RegisterMovimentiReports();
    RegisterListiniReports();
    RegisterPromozioniReports();
    RegisterColliReports();
    RegisterDepositiReports();
    RegisterClientiReports();
    RegisterOperatoriReports();
    RegisterAgentiReports();
}

} // namespace warehouse
