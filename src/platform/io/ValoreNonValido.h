#pragma once

#include <QString>

namespace io {

// The refusal of one value of a file from outside (a packet, a sales file, a received table):
// "Valore non valido nel campo <campo>, riga <riga>, del file <file>.", so that whoever sent
// it can find and mend it. Rows count from 1.
QString ValoreNonValido(const QString &campo, int riga, const QString &file);

} // namespace io
