#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TDati;

namespace db {
class Database;
class Query;
} // namespace db

// The value of the stock: quantity by mode and depot, unit cost by LIFO, last purchase or the
// standard supplier list, the percentage adjustment, and the rows of the local Carrello that
// report 82 prints. No widgets: the stock-value window and the tests drive it.
namespace warehouse {

// One article of the selection the job walks, in the selection's order.
struct ArticoloValore {
    int codArt = 0;
    QString idArt;
    QString descriz;
    int codRep = 0;
    double confezione = 0;
};

enum class ModoQuantita { Corrente, Storica };
enum class MetodoCosto { Lifo, Ultimo, Listino };

struct ParametriValore {
    ModoQuantita modo = ModoQuantita::Corrente;
    MetodoCosto metodo = MetodoCosto::Lifo;
    QDate data;                                     // "Data Calcolo": the cost methods use it in every mode
    QDate oggi;                                     // the date of the fallback sale price
    int deposito = 0;                               // 0: every depot
    double rettifica = 0;                           // "% Rettifica valori" (p)
    bool suValore = false;                          // p adjusts the cost ("Valore") instead of the quantity
    double scontoVendita = 0;                       // "% Sconto Vendita" (s) on the fallback sale price
    bool soloGiacenza = true;                       // skip articles whose stock is 0
    bool importiNulli = false;                      // "Visualizza importi nulli o negativi"
    bool scontiFornitori = true;                    // "Applica tabella sconti fornitori"
    bool arrotonda = true;                          // "Arrotonda giacenze articoli"
    QString tipoCodice = QStringLiteral("Interno"); // the code printed: "Interno" or a LISTFOR kind
    QString formatoEdit;                            // the edit mask C and Q are rounded through
    QString divisa, divisa2;                        // PUNTATORI.Divisa, Divisa2
    int listino1 = 0, listino2 = 0;                 // the label format's sales lists
};

// Reports the position reached (1-based), the article's shown code and the running total.
using AvanzamentoValore = std::function<void(int posizione, const QString &codice, double totale)>;

// The articles of an opened selection query (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE).
QList<ArticoloValore> ArticoliValore(db::Query &query);

// The cost of an article from its standard supplier row ("<Standard>" in LISTFOR), less the
// row's discounts or, with `sconti`, those of the supplier's discount table valid at `data`;
// 0 when the article has no such row. Four decimals.
double CostoListino(TDati &dati, int codArt, int codRep, const QDate &data, bool sconti);

// Empties Carrello and writes one row per valued article; returns the total value T. A failure
// throws after keeping the rows written before it.
double CalcolaValore(TDati &dati, const QList<ArticoloValore> &articoli, const ParametriValore &parametri,
                     const AvanzamentoValore &avanzamento = {});

// "Ultimo Calcolo": the total of the rows Carrello holds, with the quantity adjustment of p;
// with `memorizza` the adjusted quantities are written back and rows left at 0 or below deleted.
double UltimoCalcolo(db::Database &local, const ParametriValore &parametri, bool memorizza,
                     const AvanzamentoValore &avanzamento = {});

// The rows Carrello holds ("Ultimo Calcolo" sizes its gauge on them).
int RigheCarrello(db::Database &local);

} // namespace warehouse
