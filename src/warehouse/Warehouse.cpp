#include "warehouse/Warehouse.h"

#include "app/Commands.h"
#include "documents/Richiamo.h"
#include "warehouse/LottiForm.h"
#include "warehouse/Magazzino.h"
#include "warehouse/RepListini.h"
#include "warehouse/RepLotti.h"
#include "warehouse/RepPromozioni.h"
#include "warehouse/RepRMag.h"

namespace warehouse {

void RegisterWarehouseForms()
{
    app::FormCommand ricerca;
    ricerca.create = [](QWidget *owner) -> QWidget * { return new TRMagazzino(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RicercaMovimenti, std::move(ricerca));
    app::CommandRegistry::Instance().Register(app::Command::GestioneLotti, app::Opens<TFLotti>());
    documents::Richiami::Lotto = [](QWidget *owner, int codArt, const QString &lotto) {
        ApriLotto(owner, codArt, lotto);
    };
}

void RegisterWarehouseReports()
{
    RegisterMovimentiReports();
    RegisterListiniReports();
    RegisterPromozioniReports();
    RegisterLottiReports();
}

} // namespace warehouse
