#pragma once

#include <QString>

namespace app {

// The report code that prints a document of a model, from its print layout (MODELLI.MODULO) and
// orientation (MODELLI.ORIENTAMENTO): "Standard" and any unknown layout print with 63, or 64 in
// landscape ("Orizzontale").
int CodiceReportModello(const QString &modulo, const QString &orientamento);

} // namespace app
