#pragma once

namespace bookkeeping {

// Makes the commands of this subsystem available: "&Primanota" > "&Movimenti", "&Scadenzario" >
// "&Ricerca Scadenze" and "Evidenze Vettori", and the partner forms' "&Scadenze".
void RegisterBookkeepingForms();

} // namespace bookkeeping
