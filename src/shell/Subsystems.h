#pragma once

namespace shell {

// Registers every subsystem's forms, reports and hooks between folders, in the folders' order:
// what the program does once at its start, and what a test of the whole program repeats.
void RegisterSubsystems();

} // namespace shell
