#include "warehouse/Warehouse.h"

#include "app/Commands.h"
#include "warehouse/Magazzino.h"
#include "warehouse/RepDistribuzione.h"
#include "warehouse/RepListini.h"
#include "warehouse/RepPromozioni.h"
#include "warehouse/RepRMag.h"
#include "warehouse/RepStatistiche.h"

namespace warehouse {

void RegisterWarehouseForms()
{
    app::FormCommand ricerca;
    ricerca.create = [](QWidget *owner) -> QWidget * { return new TRMagazzino(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RicercaMovimenti, std::move(ricerca));
    RegisterStatisticheCommands();
}

void RegisterWarehouseReports()
{
    RegisterMovimentiReports();
    RegisterListiniReports();
    RegisterPromozioniReports();
    RegisterStatisticheReports();
    RegisterDistribuzioneReports();
}

} // namespace warehouse
