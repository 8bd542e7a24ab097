#pragma once

#include <QString>

#include <functional>

class TDati;

// The check of ledgers against due dates without its window: every customer, supplier and
// sub-account whose ledger balance (SALDOCONTO up to today) and due-date balance (open
// instalments signed by their line) differ in cents goes into the local table Carico.
namespace bookkeeping {

class Allineamento {
public:
    explicit Allineamento(TDati &dati);

    // Progress: the status text, the pass (0 to 3), the size of a pass and the step within it.
    std::function<void(const QString &)> OnStato;
    std::function<void(int)> OnFase;
    std::function<void(int)> OnPassi;
    std::function<void(int)> OnPasso;
    // The count of misaligned accounts, each time it grows.
    std::function<void(int)> OnSbilanciate;

    // Empties Carico and fills it; returns the number of misaligned accounts. The rows are
    // written in one local transaction: a failure leaves Carico as it was and is passed on.
    int Avvia();

    // The balances as compared: rounded to 4 decimals, then written "###,###,##0.00".
    static bool Diversi(double saldoConto, double saldoScadenze);

private:
    TDati &m_dati;
};

} // namespace bookkeeping
