#pragma once

#include <QString>
#include <QStringList>

class TDati;
namespace db {
class Dataset;
}

// Priced stock lines that carry no article, and their attachment to an article.
namespace shell {

// The lines of the query of such lines; the fourth line leaves out the lines of documents that
// do not move stock ("and m.calcola<>'N'", orders and similar) or only those marked "F".
QStringList MovimentiSenzaArticoloSql(bool escludiOrdini);

// A line of that query as the list showed it.
struct MovimentoElencato {
    int seriemag = 0;
    int serieprima = 0;
    double quantita = 0;
    double unitarioIE = 0;
    QString descrizione; // RIGOLIBERO
};
MovimentoElencato MovimentoInLista(db::Dataset &lista);

// Attaches the stock line to the article and its code, in the main connection's transaction
// (started unless one is open), and commits, only while the line is as the list showed it (still
// without an article, same document, quantity and price): otherwise db::ItemTaken naming it,
// nothing written. Returns false, changing nothing, when either code is not above 0. Any other
// failure rolls back and throws db::Error "Errore durante la registrazione. Operazione
// annullata.".
bool AttribuisciMovimento(TDati &dati, const MovimentoElencato &movimento, int codiceArticolo,
                          int codiceProdotto);

} // namespace shell
