#include "app/Commands.h"

#include "masterdata/CodeTables.h"

namespace shell {

// The forms of the main window's commands, as the issues that build them add them here:
//
//     CommandRegistry::Instance().Register(Command::Clienti, {
//         .create = [](QWidget *owner) { return FClienti = new TFClienti(owner); }});
//
// Every command not registered here stays disabled in the main window.
void RegisterForms()
{
    masterdata::RegisterCodeTableForms();
}

} // namespace shell
