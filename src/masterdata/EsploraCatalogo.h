#pragma once

#include <QList>
#include <QStringList>

#include <QString>
#include <functional>

namespace db {
class Database;
class Dataset;
class Query;
} // namespace db

namespace masterdata {

// One node of the catalogue explorer's department tree, in tree order.
struct NodoCatalogo {
    int ref = 0;    // position over the whole tree from 0
    int codRep = 0; // the department
    QString idSub;  // the sub-family; empty on a department node
    QString testo;  // DES_REP or SUBFAMIGLIA
};

// Builds the tree from the departments in the order of `reparti` (each followed by its
// sub-families by ID_SUB) and refills the local table RepSub with one row per node.
QList<NodoCatalogo> CostruisciNodi(db::Dataset &reparti, db::Database &main, db::Database &local);

// What the explorer searches for.
struct RicercaCatalogo {
    bool nodoScelto = false; // a tree node has been clicked since the form opened
    int ref = -1;            // the selected node's absolute index
    QString testo;           // "Testo", contained in the description
    bool perCodice = false;  // "Ordina per" "Codice"; else "Descrizione"
};

// What a search shows above the cards. A sub-family node leaves the department caption as it
// was (null `reparto`), so it may still name the department of an earlier click.
struct EsitoRicerca {
    bool cambiaReparto = false;
    QString reparto;
    QString subFamiglia;
};

// The SQL lines of the article query: the first two, with the card's standard code (ID_FOR,
// COD_ALT: empty and 0 when the article has none), and two empty lines for the search.
QStringList SqlCatalogo();

// Rewrites the third and fourth SQL lines of the article query for the search and binds its
// parameters (the text is bound, so quotes are data; "%" and "_" typed still match as
// wildcards). The node comes from RepSub. Does not open the query.
EsitoRicerca PreparaRicerca(db::Query &articoli, db::Database &local, const RicercaCatalogo &ricerca);

// The number of articles the prepared query finds, counted on the server, so that the cards'
// prices and stock are computed only for the rows shown.
int ContaArticoli(db::Query &articoli);

// Adds the cards' calculated fields to the article query (before it is opened): PREZZO and
// PREZZO2 of the first row of trovalistino for the list `listino()` and today, GIACENZA from the
// data module. They are computed only for the rows read.
void AggiungiCampiScheda(db::Query &articoli, std::function<int()> listino);

} // namespace masterdata
