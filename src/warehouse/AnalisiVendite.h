#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TDati;
namespace db {
class Database;
}

// The period sales analysis: the net sales of a period (or of one document) per article and per
// department, valued at cost, into the local tables cassa (per department) and plu (per
// article), which report 95 prints. No widget: "Selezione Movimenti Vendita" shows the totals.
namespace warehouse {

// The sales of one article as the sales query gives them: sales come back negative.
struct VenditaArticolo {
    int codice = 0; // ARTICOLI.COD_ART
    double quantita = 0;
    double valore = 0;
};

// The selection of a period run.
struct SceltaVendite {
    QDate inizio, fine; // both days included
    QString causale;    // CODMAG.ID_MAG of a sales causale; empty: every one
    int deposito = 0;   // DEPOSITI.NUM_MAG; 0: every one
};

// How costs are taken.
struct CostoVendite {
    QDate dataCosto;           // costs of the purchases up to this day
    bool costoFifo = false;    // the profile's CostoFIFO: the latest purchases first
    bool soloAcquisti = false; // list costs are not used
};

// The running totals of "Totali".
struct TotaliVendite {
    int lette = 0;         // "Referenze lette"
    int nonTrovate = 0;    // "Referenze non trovate"
    int costati = 0;       // articles with a unit cost
    double imponibile = 0; // "Imponibile venduto": every article read
    double ricavi = 0;     // net sales of the costed articles
    double costo = 0;      // their cost
    QString codice;        // Id_Art of the article in hand

    double TotaleRicavi() const { return ricavi - costo; }
    // "% Ricarica": the margin over the cost, 0 without a cost.
    double Ricarica() const { return costo == 0 ? 0 : (ricavi - costo) / costo * 100; }
};

// The period's sales per article from venditeper, causale and deposit bound.
QList<VenditaArticolo> VenditePeriodo(db::Database &main, const SceltaVendite &scelta);
// The lines that count in stock of one registered document (FATTURE.SERIEPRIMA), signed by
// their causale as venditeper signs them.
QList<VenditaArticolo> VenditeDocumento(db::Database &main, int seriePrima);

// Empties cassa and plu and fills them from `vendite`; `avanza` gets the totals after every row
// and the row's number. Local rows are written in one transaction.
TotaliVendite AnalizzaVendite(TDati &dati, const QList<VenditaArticolo> &vendite, const CostoVendite &costo,
                              const std::function<void(const TotaliVendite &, int)> &avanza = {});

} // namespace warehouse
