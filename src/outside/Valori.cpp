#include "outside/Valori.h"

#include "platform/core/LimiteImporti.h"

#include <QLocale>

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
    QString t = testo.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    valore = QLocale::c().toDouble(t, &ok);
    return ok && EntroImporti(valore);
}

} // namespace outside
