#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TDati;
namespace db {
class Database;
}

// The sales profitability of a period: per article sold, the quantity, the net revenue and the
// cost of what was sold, into the local Reddito, which reports 145 and 146 print. No widget:
// "Redditività Vendite" takes the choices.
namespace warehouse {

struct SceltaRedditivita {
    QDate inizio, fine;                 // both days included
    int cliente = 0;                    // CLIENTI.COD_CLI, 0: every customer
    int fornitore = 0;                  // FORNITORI.COD_CLI: only the articles bought from it
    int agente = 0;                     // AGENTI.COD_CLI
    int reparto = 0;                    // REPARTI.COD_REP
    int deposito = 0;                   // DEPOSITI.NUM_MAG
    QString causale;                    // CODMAG.ID_MAG; empty: every sales causale kept for statistics
    bool transferSoloFornitore = false; // "Articoli in transfer solo per Fornitore specificato"
    bool invertiPriorita = false;       // "Inverti priorità ricerca venduto per Fornitore"
    bool calcoloAccurato = false;       // "Calcolo accurato prezzi di costo"
};

// The unit cost of an article at a date for a quantity: the latest purchases' cost, else the last
// purchase cost, else the list cost, each rounded to four decimals.
double CostoUnitario(db::Database &main, int codArt, const QDate &data, double quantita);

// Empties Reddito and fills it for the choices; returns its rows. `avanza` gets the phase text,
// the rows done and their count.
int CalcolaRedditivita(TDati &dati, const SceltaRedditivita &scelta,
                       const std::function<void(const QString &, int, int)> &avanza = {});

// "Oneri diversi": the value of the lines of expense departments in the customer's documents of
// the period, or with no customer in the supplier's; 0 with neither.
double OneriDiversi(db::Database &main, const SceltaRedditivita &scelta);

} // namespace warehouse
