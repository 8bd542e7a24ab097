#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace orders {

// The purchase guide's lists of one article: its supplier-code rows with their net final price
// (parameter Articolo), its past purchases and its weekly sales (parameter Cod).
QStringList SqlFornitoriGuida();
QStringList SqlAcquistiGuida();
QStringList SqlVenditeGuida();
// The official catalogue rows of a supplier code prefix (bound, STARTING WITH).
QString SqlCatalogoGuida();

// An offer counts while today is not after its last day (an offer ending today is valid).
bool OffertaValida(const QVariant &dataVal, const QDate &oggi);

// A catalogue row's purchase cost: the offer's price and discounts while the offer is valid,
// else the list's; prices with VAT when the workstation buys VAT included.
struct CostoCatalogo {
    QVariant costo, sc1, sc2;
};
CostoCatalogo Costo(const QVariant &listino, const QVariant &offerta, const QVariant &sc1Acq,
                    const QVariant &sc2Acq, const QVariant &sc1Off, const QVariant &sc2Off,
                    const QVariant &dataVal, const QDate &oggi, bool conIva, int aliquota);

// The unit price paid: 0 when the quantity is 0.
double Medio(double valore, double quantita);

// The quantity the order request proposes: from a supplier row, its minimum lot when larger
// than what was asked; from a past purchase, that purchase's quantity when nothing was asked.
double QuantitaProposta(bool daFornitori, double richiesta, double lottoMin, double quantitaAcquisto);

// The decimals of the guide's prices: the order model's CifreDecimali, else the settings'
// DecimaliPrezzo, else 0.
int DecimaliGuida(const QVariant &cifreModello, const QVariant &decimaliPrezzo);

// What "&Ordina" hands to the order request form.
struct OrdineGuida {
    int codArt = 0;
    int codAlt = 0;
    QString descrizione;
    int fornitore = 0;
    double quantita = 0;
    QVariant prezzo; // from a past purchase: its unit price
};

// The order request behind the guide's "&Ordina", set by the request form's unit. `situazione`:
// the guide was opened by an orders-in-progress window, which already showed the open lines.
// Empty, "&Ordina" stays disabled.
struct RichiestaGuida {
    static inline std::function<void(QWidget *owner, const OrdineGuida &ordine, bool situazione)> Apri;
};

} // namespace orders
