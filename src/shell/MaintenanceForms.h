#pragma once

// The commands of the configuration editor and of the maintenance forms ("Configurazione",
// "Verifica Collegamenti", "Verifica Puntatori", "Verifica Giacenze Magazzino", "Verifica
// Movimenti Magazzino", "Pulizia Files Temporanei"), registered once by the program entry.
namespace shell {
void RegisterMaintenanceForms();
} // namespace shell
