#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Database;
}

// The profitability of one article in a year Y compared with the year before, P = Y - 1: a stock
// account in quantities and in values, six indices and the sales by stock causale. No widget:
// the profitability window shows what Calcola gives and keeps it in the local table ReddArt.
namespace warehouse {

// One stock account: opening stock, purchases, sales (negative, as stock unloads), adjustments
// (changes not explained by purchases and sales) and closing stock.
struct ContoMagazzino {
    double rimIniz = 0, acquisti = 0, vendite = 0, altro = 0, rimFinal = 0;
};

struct IndiciRedditivita {
    double costoMedio = 0;  // average purchase cost
    double prezzoMedio = 0; // average sale price
    double lordo = 0;       // markup % gross of the adjustments
    double netto = 0;       // markup % net of the adjustments
    double rotazione = 0;   // stock turnover
    double giorni = 0;      // days of stock
};

// The sales of one stock causale (its description): quantity and value, free goods included.
struct VenditeCausale {
    QString causale;
    double quantita = 0, valore = 0;
};

struct AnnoRedditivita {
    int anno = 0;
    ContoMagazzino quantita, valori;
    IndiciRedditivita indici;
    double venduto = 0; // quantity sold (negative)
    QList<VenditeCausale> causali;
};

struct Redditivita {
    AnnoRedditivita anno, precedente;
};

// The whole computation for `anno` on the main connection; `oggi` ends the current year.
Redditivita CalcolaRedditivita(db::Database &main, int codArt, int anno, const QDate &oggi);

// The ReddArt rows of the computation: emptied, then "Q", "V" and "R" rows of both years.
void ScriviReddArt(db::Database &local, const Redditivita &redditivita);

// The change of an index from P to Y: (Y - P) / P × 100, or / |P| with `assoluto`, as
// "#####0.00"; "n/d" when either figure is zero.
QString Variazione(double anno, double precedente, bool assoluto);

// The calculated columns of a sales-by-causale row: "Inc.%" of its quantity on the year's sold
// quantity and "MOL %" of its average price on the year's average cost; 0 without a divisor.
double Incidenza(double quantita, double venduto);
double Mol(double quantita, double valore, double costoMedio);

} // namespace warehouse
