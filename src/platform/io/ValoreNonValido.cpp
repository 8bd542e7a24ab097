/*
 * Builds the message that refuses one value, naming its field, its row and its file.
 */
#include "platform/io/ValoreNonValido.h"

namespace io {

QString ValoreNonValido(const QString &campo, int riga, const QString &file)
{
    return QStringLiteral("Valore non valido nel campo %1, riga %2, del file %3.")
        .arg(campo)
        .arg(riga)
        .arg(file);
}

} // namespace io
