#pragma once

namespace masterdata {
// Registers the main window's commands of the price lists, the sales agreements and the
// promotions ("Calen&dario Promozioni", "Attività Promozionali", "&Condizioni di Vendita",
// "Visualizzazione &Listini", "Manutenzione Listini &Vendita"). The article lists of the article
// selection ("Anagrafica Articoli") wait for their reports and stay unregistered.
void RegisterPriceForms();
} // namespace masterdata
