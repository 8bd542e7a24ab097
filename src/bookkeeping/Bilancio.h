#pragma once

#include <QDate>

#include <functional>

class TDati;

// The year-end balance sheet: the balances at a date laid out in the local table Bilancio as
// two independent columns per section (1 balance sheet, 2 income statement), printed by report 46.
namespace bookkeeping {

struct OpzioniBilancio {
    bool dettaglio = true;   // "Mostra dettaglio Clienti e Fornitori"
    bool soloMastri = false; // "Visualizza solo totali mastri"
};

// Empties Bilancio and writes it from the balances at the date, in the company currency: a
// line per group on its section's debit (left) or credit (right) side, each followed by its
// sub-accounts signed against the group's balance. `avanza` hears the number of sub-account
// rows walked and their count. Returns the number of rows written.
int CostruisciBilancio(TDati &dati, const QDate &data, const OpzioniBilancio &opzioni,
                       const std::function<void(int fatti, int totale)> &avanza = {});

} // namespace bookkeeping
