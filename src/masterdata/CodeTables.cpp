/*
 * Ties the menu commands for the code tables to the forms that open them, through the shell's
 * command registry.
 */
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

// Has to run before the user can open these editors from their commands. It builds no form itself:
// each line pairs one command with an opener for one form class.
void RegisterCodeTableForms()
{
    using app::Command;
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    // A new editor needs its header above and one line here, with a command of its own; the order
    // of the lines carries no meaning.
    registry.Register(Command::UnitaMisura, app::Opens<TFMisure>());
    registry.Register(Command::SediAzienda, app::Opens<TFDepositi>());
    registry.Register(Command::CodiciImballo, app::Opens<TFImballi>());
    registry.Register(Command::GruppiAssociazioni, app::Opens<TFPosizioni>());
    registry.Register(Command::CausaliMagazzino, app::Opens<TFCodMag>());
    registry.Register(Command::CategorieMerceologiche, app::Opens<TFReparti>());
    registry.Register(Command::EcoContributiRaee, app::Opens<TFRaee>());
    registry.Register(Command::Mastri, app::Opens<TFMastri>());
    registry.Register(Command::Sottoconti, app::Opens<TFSottoconti>());
    registry.Register(Command::CodiciIva, app::Opens<TFIva>());
    registry.Register(Command::CausaliPagamento, app::Opens<TFPagamenti>());
}

} // namespace masterdata
