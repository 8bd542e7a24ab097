#pragma once

#include <QString>

namespace io {

// Moves `origine` over `destinazione` in one step, replacing an older file of that name (which
// QFile::rename refuses to do): a reader finds the old file or the new one, never a part of it.
// Returns false, with errno telling why, when the move failed.
bool SostituisciFile(const QString &origine, const QString &destinazione);

} // namespace io
