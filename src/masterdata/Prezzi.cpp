#include "masterdata/Prezzi.h"

#include "app/Commands.h"
#include "masterdata/Calendario.h"
#include "masterdata/Condizioni.h"
#include "masterdata/LFornitori.h"
#include "masterdata/MListini.h"
#include "masterdata/Promoter.h"

namespace masterdata {

namespace {

template <class Form> app::FormCommand Opens()
{
    app::FormCommand command;
    command.create = [](QWidget *owner) -> QWidget * { return new Form(owner); };
    return command;
}

} // namespace

void RegisterPriceForms()
{
    using app::Command;
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(Command::CalendarioPromozioni, Opens<TFCalendario>());
    registry.Register(Command::AttivitaPromozionali, Opens<TFPromoter>());
    registry.Register(Command::CondizioniVendita, Opens<TFCondizioni>());
    registry.Register(Command::VisualizzazioneListini, Opens<TLFornitori>());
    registry.Register(Command::ManutenzioneListini, Opens<TMListini>());
}

} // namespace masterdata
