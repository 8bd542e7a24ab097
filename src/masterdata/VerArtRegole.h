#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
} // namespace db

namespace masterdata {

// The five SQL lines of the list of articles not yet reviewed: with the supplier's product code
// and name, or (`nascondiCodici`) with the department instead.
QStringList SqlVerificaArticoli(bool nascondiCodici);

// Rewrites the fourth line for "Ricerca": articles whose code starts with the text (bound, so a
// quote is data; "%" and "_" typed still match as wildcards), and, with `soloNonBloccati`, only
// those whose sale price list is not locked. Does not open the list.
void PreparaVerificaArticoli(db::Query &lista, const QString &ricerca, bool soloNonBloccati);

enum class EsitoRevisione { Registrata, CodiceEsistente, CodiceMancante };

// The review of one article: its new code, today as review and change date, its department.
// Refused, writing nothing, when the code is empty or another article has it, also one another
// workstation is giving it at the same moment. Only while the article is as the list showed it
// (code `idArtLetto`, not yet reviewed): otherwise db::ItemTaken naming it. Runs in its own
// transaction on `main`; a failure rolls it back and throws db::Error.
EsitoRevisione RegistraRevisione(db::Database &main, int codArt, const QString &idArtLetto,
                                 const QString &nuovoCodice, int codRep, const QDate &oggi);

// What the sale price-list update is given for one article of the walk.
struct ProposteListino {
    int aliquotaIva = 0;  // whole percent, 0 when the VAT code is missing
    double quantita = 1;  // the stock, or 1 when there is none
    Money ultimoCosto;    // |ULT| of the last purchase
    Money costoScorte;    // |LIFO / QUA|, the unit cost of the stock
    Money valoreAcquisto; // costoScorte (else ultimoCosto) times the quantity
    int codAlt = 0;       // the article's first supplier-code row
    QString idArt, descriz;
};

// Reads the inputs of the update for an article from the data module (VAT of its department or
// the workstation's standard VAT, stock, purchase costs at `oggi`).
ProposteListino PreparaProposte(int codArt, const QDate &oggi);

// The walk through the update may start only when the profile may change sale prices.
bool ListiniModificabili();

} // namespace masterdata
