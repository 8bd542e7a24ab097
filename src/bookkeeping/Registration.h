#pragma once

namespace bookkeeping {

// Makes the commands of this subsystem available: "&Primanota" > "&Movimenti".
void RegisterBookkeepingForms();

} // namespace bookkeeping
