#include "bookkeeping/Registration.h"

#include "app/Commands.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RProvvigioniRegistra.h"

namespace bookkeeping {

void RegisterBookkeepingForms()
{
    app::FormCommand movimenti;
    // A new registration: the window opens on an empty entry (MovimentoCorrente 0).
    movimenti.create = [](QWidget *owner) -> QWidget * { return new TFPrimanota(owner); };
    app::CommandRegistry::Instance().Register(app::Command::MovimentiPrimanota, movimenti);
    RegisterProvvigioniForms();
}

} // namespace bookkeeping
