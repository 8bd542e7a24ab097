#pragma once

#include <initializer_list>

namespace db {
class Dataset;
}

namespace app {

// Opens the shared lists a form chooses from, or reads them again when they are open and not
// being edited: rows another workstation (or another window) confirmed since they were opened
// must be choosable at once.
void RileggiListe(std::initializer_list<db::Dataset *> liste);

// From now on, each shared code table of the data module in use (departments, units, packaging,
// positions, causali, deposits, VAT codes, payment terms, currencies, ledger groups and
// sub-accounts, rates, jobs, price periods) is read again when a form builds a look-up control
// over it, once per user action.
void RileggiCodiciInUso();

} // namespace app
