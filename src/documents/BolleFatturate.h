#pragma once

namespace db {
class Database;
}

namespace documents {

// The delivery documents invoiced by the documents of a registration being deleted wait for an
// invoice again: run inside the deletion's transaction, before its rows go.
void RestituisciBolle(db::Database &main, int protocollo);

// The rows of a registration being deleted, inside the deletion's transaction: what its documents
// took is given back (the delivery documents they invoiced, the customer's credits they used, the
// due dates and commissions a financing took over), a
// group package they came from keeps its record of receipt without them, and
// its journal, document, VAT, stock, due-date and commission rows go. The REGISTRO row is left to
// the caller, who knows it by its own key. A financing that kept no log of what it took is refused
// (db::Error naming its documents).
void EliminaRigheRegistrazione(db::Database &main, int protocollo);

// One document taken out of a registration that stays (the journal's deletion of a document's
// data): the delivery documents it invoiced wait for an invoice again, a group package it came from
// keeps its record of receipt without it, and its VAT summary, its
// stock lines and their logistic details go with its header. Run inside the storing transaction.
void EliminaDocumentoRegistrazione(db::Database &main, int serieprima, int protocollo);

} // namespace documents
