#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDati;

// The check of the stock kept in GIACENZE against the stock calculated from the movements,
// article by article and deposit by deposit, or the rebuilding of GIACENZE from them.
namespace shell {

// Where a run stands, after each article.
struct StockCheckProgress {
    int done = 0;  // articles checked so far
    int total = 0; // articles to check
    QString idArt; // the article just checked
    qint64 elapsedMs = 0;
    int errors = 0;
};

struct StockCheckResult {
    int articles = 0;
    int errors = 0;
    QStringList lines; // the detail lines of the differences found (not the start and end lines)
};

// Checks GIACENZE (rigenera false) or builds it again (rigenera true). Any transaction open on
// the main connection is rolled back first. A rebuild deletes and fills GIACENZE in one
// transaction of the main connection, so a failure leaves the table as it was (the failure
// propagates). A check compares the values rounded to two decimals.
StockCheckResult VerificaGiacenze(TDati &dati, bool rigenera,
                                  const std::function<void(const StockCheckProgress &)> &progress = {});

// Time as "h.mm.ss" (hours without leading zero).
QString FormatDuration(qint64 seconds);
// The time still to go when `done` of `total` articles took `elapsedMs`: the estimated total
// (elapsed / done * total) less the elapsed time.
QString TempoRimanente(qint64 elapsedMs, int done, int total);

} // namespace shell
