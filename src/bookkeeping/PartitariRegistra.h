#pragma once

namespace bookkeeping {

// Makes available the ledger window ("&Primanota" > "&Partitari", the partner forms'
// "&Partitario"), the statements of a group ("&Primanota" > "&Stampe" > "Partitari") and
// reports 25, 42, 59 and 60.
void RegisterPartitariForms();

} // namespace bookkeeping
