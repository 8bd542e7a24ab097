#include "warehouse/Warehouse.h"

#include "app/ApertureArticolo.h"
#include "app/Commands.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "platform/ui/Modal.h"
#include "warehouse/Confronta.h"
#include "warehouse/Info.h"
#include "warehouse/LavoriForm.h"
#include "warehouse/Magazzino.h"
#include "warehouse/RepListini.h"
#include "warehouse/RepPromozioni.h"
#include "warehouse/RepRMag.h"

namespace warehouse {

namespace {

void ApriInfo(QWidget *owner, int codArt, const QString &titolo)
{
    auto *info = new TFInfo(owner);
    info->CodArt = codArt;
    info->setWindowTitle(titolo);
    ui::ShowModal(info);
    delete info;
}

} // namespace

void RegisterWarehouseForms()
{
    app::ApertureArticolo::InfoArticolo = ApriInfo;
    documents::Richiami::Info = [](TFDocumenti &documento, int codArt, const QString &titolo) {
        ApriInfo(&documento, codArt, titolo);
    };
    app::FormCommand ricerca;
    ricerca.create = [](QWidget *owner) -> QWidget * { return new TRMagazzino(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RicercaMovimenti, std::move(ricerca));
    app::FormCommand sottoscorta;
    sottoscorta.create = [](QWidget *owner) -> QWidget * { return new TFSottoscorta(owner); };
    app::CommandRegistry::Instance().Register(app::Command::ImpostazioneSottoscorta, std::move(sottoscorta));
    app::FormCommand azzera;
    azzera.create = [](QWidget *owner) -> QWidget * { return new TFAzzera(owner); };
    app::CommandRegistry::Instance().Register(app::Command::AzzeraGiacenze, std::move(azzera));
    app::FormCommand confronta;
    confronta.create = [](QWidget *owner) -> QWidget * { return new TFConfronta(owner); };
    app::CommandRegistry::Instance().Register(app::Command::ConfrontoVenduto, std::move(confronta));
}

void RegisterWarehouseReports()
{
    RegisterMovimentiReports();
    RegisterListiniReports();
    RegisterPromozioniReports();
    RegisterConfrontoReports();
}

} // namespace warehouse
