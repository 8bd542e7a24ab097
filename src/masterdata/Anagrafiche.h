#pragma once

namespace masterdata {

// Enables the main window's commands "Clienti", "Fornitori" and "Agenti" (modeless partner
// forms); after showing the agents the shared list of agents is read again.
void RegisterSubjectForms();

} // namespace masterdata
