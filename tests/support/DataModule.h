#pragma once

class TDati;

namespace test {

// Connects the data module to the test company (its "System", "Varnetica" and "Local" aliases;
// the catalogue database a full connection would create is left out), with the local schema
// applied and the settings row open.
void ConnectDataModule(TDati &dati);

// Opens the settings row, the workstation profile and the shared lists the dialogs read
// (customers, suppliers, ledger groups, currencies, deposits, agents) of a connected data module.
void OpenSettingsAndLists(TDati &dati);

// Connects the data module's catalogue database ("Supporto") on a copy of its schema's cached
// template: built anew for every test it would write and compile its whole schema each time.
void ConnectSupport(TDati &dati);

// Deletes the top-level windows a test left open, before the data module they read goes (their
// pop-ups go with them).
void CloseTopLevelWindows();

} // namespace test
