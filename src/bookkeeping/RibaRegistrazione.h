#pragma once

namespace bookkeeping {

// Makes the bank windows available: "&Scadenzario" > "Gestione Appunti", "Gestione
// Presentazioni", "Gestione Finanziamenti".
void RegisterRibaForms();
// Registers the bank reports with the print manager: 99 (a presented batch, from
// "Presentazioni Appunti") and 141 (the summary of presentations).
void RegisterRibaReports();

} // namespace bookkeeping
