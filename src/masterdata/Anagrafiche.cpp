#include "masterdata/Anagrafiche.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "masterdata/Agenti.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "platform/ui/Guarded.h"

namespace masterdata {

namespace {

template <class Form> app::FormCommand Opens()
{
    app::FormCommand command;
    command.create = [](QWidget *owner) -> QWidget * { return new Form(owner); };
    return command;
}

} // namespace

void RegisterSubjectForms()
{
    using app::Command;
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(Command::Clienti, Opens<TFClienti>());
    registry.Register(Command::Fornitori, Opens<TFFornitori>());
    app::FormCommand agenti = Opens<TFAgenti>();
    agenti.afterShow = [](QWidget &) { ui::Guarded([] { TDati::RefreshQuery(Dati->Agenti); }); };
    registry.Register(Command::Agenti, agenti);
}

} // namespace masterdata
