/*
 * Builds the messages for a missing column or a bad value and reads numbers from external files.
 */
#include "outside/Valori.h"

#include "platform/core/LimiteImporti.h"
#include "platform/core/NumeroEsterno.h"

#include <optional>

namespace outside {

QString ColonnaMancante(const QString &colonna)
{
    return QStringLiteral("Il file non contiene la colonna ") + colonna + QLatin1Char('.');
}

QString ValoreNonValido(const QString &campo, int riga)
{
    return QStringLiteral("Valore non valido nel campo %1 alla riga %2. Operazione interrotta.")
        .arg(campo)
        .arg(riga);
}

bool LeggiNumero(const QString &testo, double &valore)
{
    // The point is tried first, so "1.234" is a little over one, not a thousand. valore changes
    // only on success.
    std::optional<double> letto = LeggiDecimale(testo, SeparatoreDecimale::Punto);
    if (!letto) letto = LeggiDecimale(testo, SeparatoreDecimale::Virgola);
    if (!letto || !EntroImporti(*letto)) return false;
    valore = *letto;
    return true;
}

} // namespace outside
