#pragma once

// Registers the shell's commands of the main window with the command registry: the report
// launches (shell/ReportLaunch.h). Each report command is registered once and comes alive by
// itself when the report forms of all its codes are registered, wherever they are registered
// from; until then it is disabled in every place it appears.
//
// What the registration of a form must do besides creating it, for the subsystem that registers
// it (app::FormCommand; a form the commands create is owned by the main window, and `create`
// points its global instance variable at it, FDocumenti and the like, so that other forms find
// the last one created):
// - TFAgenti: `afterShow` refreshes Dati->Agenti.
// - TFGruppo ("Lettura Aggiornamenti"): `canShow` holds only when its "&Continua" button is
//   enabled, otherwise shows "Nessun documento trovato" (information).
// - TFPosta ("Comunicazioni Aziendali"): `canShow` holds only when its "&Visualizza" button is
//   enabled, otherwise shows "Nessuna comunicazione trovata" (information).
// - TFScarica ("Ricevi"): `canShow` holds only when its "&Continua" button is enabled, otherwise
//   shows "Nessun aggiornamento trovato" (information).
// - TFTavosel: `create` sets Modalita "Standard" for "Invio Movimenti", "Nielsen" for "Invio
//   Dati Venduto Nielsen".
// - TFFabbisogno: `afterShow` runs its "&Aggiorna" when PUNTATORI.SottoScorta is "S".
// - TFInventario ("Lista Articoli con Giacenza Negativa"): `afterShow` runs TFInventario.Analizza.
// - TFRilevato for "Ordini Fornitori": `create` sets the caption "Statistiche Ordini a
//   Fornitore", Modalita "Ordifor" and shows its CheckBox4 ("Vendite Fornitori" sets nothing).
// - TFRiba ("Gestione Appunti"): `create` sets the caption "Gestione Riba".
// - TRMensile: `create` sets the caption "Presenze Mensili" and Modalita "Presenze" for the
//   attendance summary, "Attività Mensili" and "Attività" for the activity summary.
// - TRPresenze for "Personale": `create` sets its staff list (DBLookupComboBox1) to the Cod_Cli
//   of the current row of Dati->Presenze ("Aziendale" sets nothing).
// - TFCommerce ("Consultazione Ordinativi"): `afterShow`, when PUNTATORI.HostDownload is not
//   empty, reads that file (TFCommerce.LeggiFile) if it exists, else warns "File " + the path +
//   " non trovato.".
// - TConfigura: no hourglass (the command table says so); the editor frees itself on closing.
// - TToWeb ("Ordini Evasi"): an action that runs shell::RunWithParameters with the dialog as
//   designed; the action creates TToWeb owned by the main window, shows it modeless and runs
//   TToWeb.InviaDati. Registered here, beside the report launches, by the subsystem that
//   builds TToWeb.
// - TFSispac: registered for app::Command::EsportazioneRegistroVendite (a modal form); the
//   sales register shows it after its print when PUNTATORI.CreaFileRv is "S".
// Modeless forms are not reused: every command creates another instance.
namespace shell {

void RegisterForms();

} // namespace shell
