#pragma once

namespace bookkeeping {

// Makes available the commissions enquiry ("&Primanota" > "P&rovvigioni" and the agents form's
// "&Provvigioni"), the unbalanced registrations ("Verifica Movimenti"), the ledger against due
// dates check ("&Disallineamento Partitari") and their reports 26, 55 and 128.
void RegisterProvvigioniForms();

} // namespace bookkeeping
