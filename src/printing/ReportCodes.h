#pragma once

// The report codes whose openers live in the printing subsystem.
namespace printing {

// Registers the openers of the printing subsystem's own report forms; the program entry calls
// it once.
void RegisterReports();

} // namespace printing
