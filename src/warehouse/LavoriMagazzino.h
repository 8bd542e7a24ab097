#pragma once

#include "warehouse/RegistraInventario.h"

#include <QDate>
#include <QList>

#include <functional>

class TDati;

namespace db {
class Database;
} // namespace db

// The stock jobs over a selection of articles: reorder levels from the weeks last sold and the
// zeroing of one deposit's stock with an inventory document. No widget: the job forms run them
// with their progress.
namespace warehouse {

// Called after each article with its position (1-based) and the article's key.
using Avanzamento = std::function<void(int posizione, int articolo)>;

// The weeks of the reorder levels as year × 100 + week, in the server's numbering (DATETOSTR).
struct FinestraSettimane {
    int inferiore = 0, superiore = 0;
};

struct ParametriScorta {
    int settimane = 2;           // N, the weeks last sold
    bool compresaUltima = false; // "Compreso ultima settimana": the current week counts
    bool tutti = true;           // "Imposta tutti gli articoli elaborati": also the unsold ones
    QDate oggi;
};

// The window: the upper week is that of today (with the current week) or of today − 7, the lower
// one that of today − (N − 1) × 7 (with) or today − N × 7. The server numbers both dates, which
// are bound parameters: nothing is written for it.
FinestraSettimane Finestra(db::Database &main, const ParametriScorta &parametri);

// The quantity of `articolo` sold in the weeks of the window (sales are unloads, turned
// positive), with four decimals.
double VendutoFinestra(db::Database &main, int articolo, const FinestraSettimane &finestra);

// Sets ScortaMin to the quantity sold in the window, Ult_Var to today and empties Ult_Tx for
// every article (or only for the sold ones without `tutti`), each in a transaction of its own on
// the main connection after giving up the work left open there; the articles are found by key. An
// article's row that another workstation holds is tried again for a moment; still held, or on any
// other failure, that article's change is rolled back and the job stops with the message
// (db::Error); the articles before it keep their level. Returns the articles updated.
int ImpostaScorte(db::Database &main, const QList<int> &articoli, const ParametriScorta &parametri,
                  const Avanzamento &avanzamento = {});

// The stock of each article in `deposito` at `data` (GIADEPSTO) brought to zero by one inventory
// document: a line of |Q| on CausaleInv2 for stock Q above 0, on CausaleInv below 0, none at 0;
// articles without a code row are left alone (and counted). Q is read again inside the posting
// with the deposit's row held, so a second workstation zeroing the deposit meanwhile finds 0 there
// and writes no line. When no line is left nothing is registered and no number is taken (the
// result's `numero` is 0). Throws ErroreInventario.
EsitoInventario AzzeraGiacenze(TDati &dati, const QList<int> &articoli, int deposito, const QDate &data,
                               const Avanzamento &avanzamento = {});

// What the zeroing job tells the user: the document registered, or that nothing was, how many of
// the articles it zeroed, and why the others were not (no stock there at the date, no code row).
QString MessaggioAzzeramento(const EsitoInventario &esito, int deposito, const QDate &data);

} // namespace warehouse
