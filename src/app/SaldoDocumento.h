#pragma once

#include <QDate>

#include <functional>
#include <optional>

namespace app {

// The account balance as the open document form reads it for the layout that prints its
// document (SALDOCONTO: ledger group, account, last day; the balance in the company currency).
// The document folder sets it once in its Register...Forms(); it answers nothing while no
// document form is open, and nothing while it is not set.
struct SaldoDocumento {
    static inline std::function<std::optional<double>(int codMas, int codSub, const QDate &fine)> Leggi;
};

} // namespace app
