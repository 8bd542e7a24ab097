#pragma once

namespace db {
class Database;
}

namespace documents {

// The delivery documents invoiced by the documents of a registration being deleted wait for an
// invoice again: run inside the deletion's transaction, before its rows go.
void RestituisciBolle(db::Database &main, int protocollo);

} // namespace documents
