#pragma once

namespace bookkeeping {

// Makes the windows of the till items and of the year's end available: "&Scadenzario" >
// "Gestione Sospesi di Cassa", "&Primanota" > "Chiusura Esercizio" and "Bilancio Esercizio".
void RegisterSospesiForms();
// Registers the balance sheet (46) with the print manager.
void RegisterSospesiReports();

} // namespace bookkeeping
