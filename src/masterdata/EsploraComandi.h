#pragma once

namespace masterdata {
// Registers the main window's commands of the catalogue explorer, the two article checks, the
// received updates and the school books ("Esplora Catalogo", "Verifica &Fornitori",
// "Verifica &Articoli", "Aggiornamenti Ricevuti", "Adozioni", "Istituti", "Case Editrici").
void RegisterCatalogueForms();
// Registers reports 83, 113, 116, 137, 153 and 154.
void RegisterCatalogueReports();
} // namespace masterdata
