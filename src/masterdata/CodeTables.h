#pragma once

namespace masterdata {

// Enables the main window's commands that open the code-table editors ("Unità di Misura",
// "Sedi Azienda", "Codici Imballo", "Gruppi e Associazioni", "Causali Magazzino", "Categorie
// Merceologiche", "Eco Contributi RAEE", "Mastri", "Sottoconti", "Codici Iva", "Causali
// Pagamento"), each shown as the shell's command table says.
void RegisterCodeTableForms();

} // namespace masterdata
