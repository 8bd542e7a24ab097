#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "warehouse/LavoriMagazzino.h"

#include <functional>

class QSqlQuery;
class TDati;
namespace db {
class Database;
}

// The supplier sales statistics and the order sheet without widgets: the week window, the two
// computations into the local Ordifor, and the order list file.
namespace warehouse {

// The window of the last N weeks is LavoriMagazzino's (the reorder levels use the same one).
FinestraSettimane CalcolaFinestra(db::Database &main, const QDate &oggi, int settimane, bool compresoUltima);

// The article's sales in the window, signed so that sales count positive: quantity and value.
std::pair<double, double> VenditeFinestra(db::Database &main, int codArt, const FinestraSettimane &finestra);
// The same through the settmov read of a run, prepared once.
std::pair<double, double> VenditeFinestra(QSqlQuery &settmov, int codArt, const FinestraSettimane &finestra);

struct SceltaStatistiche {
    int fornitore = 0; // FORNITORI.COD_CLI; 0: the class
    int classe = 0;    // FORNITORI.COD_POS
    int settimane = 2;
    bool compresoUltima = false;
    bool opzione = false; // "Controlla articoli in transfer" / "Considera solo gli acquisti"
    int annoCorrente = QDate::currentDate().year();
    QDate oggi = QDate::currentDate();
};

using AvanzamentoStatistiche = std::function<void(const QString &fase, int fatti, int totale)>;

// "Statistiche Vendite Fornitore": one Ordifor row per listed article of the supplier (or of
// each supplier of the class) that sold in the window. Returns the rows.
int Rilevato(TDati &dati, const SceltaStatistiche &scelta, FinestraSettimane &finestra,
             const AvanzamentoStatistiche &avanza = {});
// "Statistiche Ordini a Fornitore": one Ordifor row per article bought from or listed under the
// supplier (or class), with the two years' purchases, the window's sales and the last purchases.
int Classe(TDati &dati, const SceltaStatistiche &scelta, FinestraSettimane &finestra,
           const AvanzamentoStatistiche &avanza = {});

// The order of the rows for the choice of "Mostra risultati ordinati per" (0 "Descrizione",
// 1 "Codice", 2 "Reparto").
QString OrdineOrdifor(int scelta);

// One line of the order list: the code in 20 characters, ten zeros, CR LF.
QByteArray RigaListaOrdine(const QString &idArt);
// Writes "C:\Lista " + nome + ".DOC" (C: through the drive map; characters a file name cannot
// hold replaced) from Ordifor in `ordine`, under a temporary name renamed when complete; a
// failure leaves no file and throws db::Error. Returns the path written.
QString ScriviListaOrdine(db::Database &local, const QString &nome, const QString &ordine);

} // namespace warehouse
