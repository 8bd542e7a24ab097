/*
 * Ties main-window commands to the forms they open and passes report registration on to the two
 * modules that define the reports. The registry is one shared instance, so what is added here
 * outlasts the call.
 */
#include "masterdata/EsploraComandi.h"

#include "app/Commands.h"
#include "masterdata/Adozioni.h"
#include "masterdata/Editori.h"
#include "masterdata/Esplora.h"
#include "masterdata/Istituti.h"
#include "masterdata/RepLibri.h"
#include "masterdata/VerArt.h"
#include "masterdata/VerFor.h"
#include "masterdata/Vuq.h"
#include "masterdata/VuqReport.h"

namespace masterdata {

void RegisterCatalogueForms()
{
    using app::Command;
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(Command::EsploraCatalogo, app::Opens<TFEsplora>());
    registry.Register(Command::VerificaFornitori, app::Opens<TVerFor>());
    registry.Register(Command::VerificaArticoli, app::Opens<TVerArt>());
    registry.Register(Command::AggiornamentiRicevuti, app::Opens<TFVuq>());
    registry.Register(Command::Adozioni, app::Opens<TFAdozioni>());
    registry.Register(Command::Istituti, app::Opens<TFIstituti>());
    registry.Register(Command::CaseEditrici, app::Opens<TFEditori>());
}

void RegisterCatalogueReports()
{
    // RegisterCatalogueForms does not call this, so a start-up that needs both the windows and the
    // reports must call both functions.
    RegisterVuqReport();
    RegisterBookReports();
}

} // namespace masterdata
