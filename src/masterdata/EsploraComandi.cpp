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

namespace {

template <class Form> app::FormCommand Opens()
{
    app::FormCommand command;
    command.create = [](QWidget *owner) -> QWidget * { return new Form(owner); };
    return command;
}

} // namespace

void RegisterCatalogueForms()
{
    using app::Command;
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(Command::EsploraCatalogo, Opens<TFEsplora>());
    registry.Register(Command::VerificaFornitori, Opens<TVerFor>());
    registry.Register(Command::VerificaArticoli, Opens<TVerArt>());
    registry.Register(Command::AggiornamentiRicevuti, Opens<TFVuq>());
    registry.Register(Command::Adozioni, Opens<TFAdozioni>());
    registry.Register(Command::Istituti, Opens<TFIstituti>());
    registry.Register(Command::CaseEditrici, Opens<TFEditori>());
}

void RegisterCatalogueReports()
{
    RegisterVuqReport();
    RegisterBookReports();
}

} // namespace masterdata
