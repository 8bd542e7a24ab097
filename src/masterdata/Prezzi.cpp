/*
 * Ties five commands for prices and promotions to the forms that they open, through the one shared
 * command registry.
 */
#include "masterdata/Prezzi.h"

#include "app/Commands.h"
#include "masterdata/Calendario.h"
#include "masterdata/Condizioni.h"
#include "masterdata/LFornitori.h"
#include "masterdata/MListini.h"
#include "masterdata/Promoter.h"

namespace masterdata {

void RegisterPriceForms()
{
    using app::Command;
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    // The form type is given as a template argument, so no form is created at this point.
    registry.Register(Command::CalendarioPromozioni, app::Opens<TFCalendario>());
    registry.Register(Command::AttivitaPromozionali, app::Opens<TFPromoter>());
    registry.Register(Command::CondizioniVendita, app::Opens<TFCondizioni>());
    registry.Register(Command::VisualizzazioneListini, app::Opens<TLFornitori>());
    registry.Register(Command::ManutenzioneListini, app::Opens<TMListini>());
}

} // namespace masterdata
