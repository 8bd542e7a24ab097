#pragma once

#include <QString>

namespace outside {

// "Il file non contiene la colonna " + name + "."
QString ColonnaMancante(const QString &colonna);
// "Valore non valido nel campo " + field + " alla riga " + n + ". Operazione interrotta."
QString ValoreNonValido(const QString &campo, int riga);

// Reads a number as the programs that write these files do: point or comma as the decimal
// separator, blanks around, read strictly (platform/core/NumeroEsterno.h: no exponent, no
// thousands separator, no other blank); false when it does not read, or lies beyond what an
// amount holds (every such number is a price, a discount or a quantity stored where amounts are
// read from).
bool LeggiNumero(const QString &testo, double &valore);

} // namespace outside
