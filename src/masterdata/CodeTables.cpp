#include "masterdata/CodeTables.h"

#include "app/Commands.h"
#include "masterdata/CodMag.h"
#include "masterdata/Depositi.h"
#include "masterdata/Imballi.h"
#include "masterdata/Iva.h"
#include "masterdata/Mastri.h"
#include "masterdata/Misure.h"
#include "masterdata/Pagamenti.h"
#include "masterdata/Posizioni.h"
#include "masterdata/Raee.h"
#include "masterdata/Reparti.h"
#include "masterdata/Sottoconti.h"

namespace masterdata {

namespace {

template <class Form> app::FormCommand Opens()
{
    app::FormCommand command;
    command.create = [](QWidget *owner) -> QWidget * { return new Form(owner); };
    return command;
}

} // namespace

void RegisterCodeTableForms()
{
    using app::Command;
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(Command::UnitaMisura, Opens<TFMisure>());
    registry.Register(Command::SediAzienda, Opens<TFDepositi>());
    registry.Register(Command::CodiciImballo, Opens<TFImballi>());
    registry.Register(Command::GruppiAssociazioni, Opens<TFPosizioni>());
    registry.Register(Command::CausaliMagazzino, Opens<TFCodMag>());
    registry.Register(Command::CategorieMerceologiche, Opens<TFReparti>());
    registry.Register(Command::EcoContributiRaee, Opens<TFRaee>());
    registry.Register(Command::Mastri, Opens<TFMastri>());
    registry.Register(Command::Sottoconti, Opens<TFSottoconti>());
    registry.Register(Command::CodiciIva, Opens<TFIva>());
    registry.Register(Command::CausaliPagamento, Opens<TFPagamenti>());
}

} // namespace masterdata
