#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDati;

namespace orders {

// The history window of the order states ("Storia articolo ordinato"), shown modally with these
// lines; "&Riproponi" re-dates the order `serieprimaOrdine` (0: none). Set by the window's own
// unit; empty, the "Storia Ordine" entries stay disabled.
struct FinestraStoria {
    static inline std::function<void(QWidget *owner, const QStringList &righe, int serieprimaOrdine)> Mostra;
};

// "Ordini in corso:" and one line per supplier order holding the article, with its state; an
// order line marked not available reads "NON DISPONIBILE" when `disponibilita`.
QStringList OrdiniInCorso(TDati &dati, int codArt, bool disponibilita);

// The last purchase of the article: an empty line and "Ultimo acquisto del <date> da <name>",
// or nothing when there is none (`sempre`: also when the supplier has no name).
QStringList UltimoAcquisto(TDati &dati, int codArt, bool sempre);

// "Storia Ordine" of a cart row.
QStringList StoriaCarrello(TDati &dati, int codArt, const QString &idArt, const QString &descrizione);

// "Storia Ordine..." of a commitment line (`dettagli`) or of a supplier-order line of one
// article in the requirement windows.
struct LineaStoria {
    int codArt = 0;
    QString idArt, descrizione;
    double quantita = 0, evaso = 0, giacenza = 0;
    int rifDoc = 0;
    bool scheda = false; // a commitment from a service card
    int numDoc = 0;
    QDate dataDoc;
};
QStringList StoriaLinea(TDati &dati, const LineaStoria &linea, bool dettagli);

} // namespace orders
