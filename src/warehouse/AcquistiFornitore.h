#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TDati;

namespace warehouse {

// What the supplier purchase statistics are run over.
struct SceltaAcquistiFornitore {
    int fornitore = 0;      // FORNITORI.COD_CLI
    QString reparto;        // REPARTI.DES_REP, empty: every department
    QString sottoreparto;   // REPARTI.SOTTOREPARTO, empty: every one
    int numeroAcquisti = 0; // above 0: only articles bought at most that many times...
    QString dataLimite;     // ...whose first purchase is on or before this date (dd/mm/yyyy)
    bool perDescrizione = false;
    QDate oggi = QDate::currentDate();
};

// "Nr.Acq." as typed: a whole number, anything else 0.
int NumeroAcquisti(const QString &testo);

// Empties the local Ordifor and writes one row per article bought from the supplier that was
// bought from it or sold in the year of `oggi` or the year before: the purchases and sales of
// both years, the markups, the stock with its value at the latest purchase costs and the last
// purchase. Returns the rows written. A date limit that is not a date throws db::Error when the
// purchase-count test first needs it, and Ordifor keeps the rows it had. `avanza` gets the articles done,
// their count and the phase text.
int StatisticaAcquistiFornitore(TDati &dati, const SceltaAcquistiFornitore &scelta,
                                const std::function<void(int, int, const QString &)> &avanza = {});

} // namespace warehouse
