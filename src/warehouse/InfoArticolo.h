#pragma once

#include <QString>

class TDati;

// The figures of the article information window that need no widget: the stock shown per
// deposit, the sales rows' calculated columns and the stock zeroing of one deposit.
namespace warehouse {

// The sales period of the information window and of its chart.
enum class Periodo { Settimanale, Mensile, Annuale };

// The selectable procedure that gives the sales rows of a period ("settmov", "mesemov",
// "annomov").
QString ProceduraPeriodo(Periodo periodo);

// The stock shown for a deposit row: the article's stored stock (ARTICOLI.Giacenza) for the
// deposit whose PDV is "01" when the settings say GiacenzaCed, else the computed stock.
double GiacenzaMostrata(double gia, const QString &pdv, double giacenzaCentrale, bool giacenzaCed);

// The calculated columns of a sales row.
struct RigaVendite {
    int nRif = 0;      // the week (plus the settings' NrWeek) or month
    double medio = 0;  // value / quantity, 0 without quantity
    QString etichetta; // "year/NRif", the year alone for yearly rows
    int asseX = 0;     // the chart's x: (year - first year) × 52, 12 or 1, plus NRif
};
RigaVendite CalcolaVendite(Periodo periodo, int anno, int rif, double qnt, double imp, int primoAnno,
                           int nrWeek);

// The settings' NrWeek as a number: 0 when it is not one.
int NrWeek(const QString &testo);

// What became of a zeroing request.
enum class EsitoAzzeramento { Azzerata, SenzaCodice };

// Zeroes the stock of article `codArt` in `deposito`, shown as `gia` (below 0), with one inventory
// document dated today: one line of Colli 1 × the opposite of the stock on the inventory model's
// causale, Calcola the model's RegistraMagazzino. The stock is read again inside the posting's
// transaction, its row held: a stock another workstation zeroed meanwhile is not zeroed twice
// (ErroreInventario GiacenzaGiaAzzerata). An article without a code row is refused before any
// number is taken. `tuttiIDepositi`: the stock zeroed is the article's whole stock, posted to
// `deposito`, as the windows that show one figure for all deposits mean it. Throws
// ErroreInventario.
EsitoAzzeramento AzzeraGiacenza(TDati &dati, int codArt, int deposito, double gia,
                                bool tuttiIDepositi = false);

inline const QString SenzaCodiceFornitore =
    QStringLiteral("Articolo senza codice fornitore: giacenza non azzerata.");

} // namespace warehouse
