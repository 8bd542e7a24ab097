#pragma once

#include <QStringList>

class TDati;

// Priced stock lines that carry no article, and their attachment to an article.
namespace shell {

// The lines of the query of such lines; the fourth line leaves out the lines of documents that
// do not move stock ("and m.calcola<>'N'", orders and similar) or only those marked "F".
QStringList MovimentiSenzaArticoloSql(bool escludiOrdini);

// Attaches the stock line `seriemag` to the article and its code, in the main connection's
// transaction (started unless one is open), and commits. Returns false, changing nothing, when
// either code is not above 0. A failure rolls back and throws db::Error "Errore durante la
// registrazione. Operazione annullata.".
bool AttribuisciMovimento(TDati &dati, int seriemag, int codiceArticolo, int codiceProdotto);

} // namespace shell
