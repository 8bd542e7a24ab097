/*
 * Registers the commands that open the customer, supplier and agent forms, the last with a step
 * that refreshes the agents after showing.
 */
#include "masterdata/Anagrafiche.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "masterdata/Agenti.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "platform/ui/Guarded.h"

namespace masterdata {

void RegisterSubjectForms()
{
    using app::Command;
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(Command::Clienti, app::Opens<TFClienti>());
    registry.Register(Command::Fornitori, app::Opens<TFFornitori>());
    app::FormCommand agenti = app::Opens<TFAgenti>();
    // Set before Register is handed the command, so that the registered entry includes it.
    agenti.afterShow = [](QWidget &) { ui::Guarded([] { TDati::RefreshQuery(Dati->Agenti); }); };
    registry.Register(Command::Agenti, agenti);
}

} // namespace masterdata
