/*
 * Maps a print layout name to a report code through a fixed table, falling back on the
 * orientation.
 */
#include "app/ModelliStampa.h"

namespace app {

int CodiceReportModello(const QString &modulo, const QString &orientamento)
{
    static const struct {
        const char *modulo;
        int codice;
    } layouts[] = {{"Modello1", 104},   {"Modello2", 118}, {"Modello3", 133}, {"Modello4", 140},
                   {"Prestazione", 62}, {"Ordine", 50},    {"Ricevuta", 150}, {"RCH KP3002", 159}};
    const QString name = modulo.trimmed();
    // The match is exact and case-sensitive, and a listed layout ignores the orientation: "Ordine"
    // gives 50 even in landscape.
    for (const auto &layout : layouts)
        if (name == QLatin1String(layout.modulo)) return layout.codice;
    return orientamento.trimmed() == QLatin1String("Orizzontale") ? 64 : 63;
}

} // namespace app
