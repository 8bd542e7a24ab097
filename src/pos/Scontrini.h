#pragma once

#include <QStringList>

#include <functional>

namespace pos {

// Sets the till hooks of app::Cassa: the payment dialog, the document receipt and the deposit
// receipt on the workstation's till model.
void RegistraScontrini();

// Shown while a receipt goes out on the serial port: "Timing Cassa" and the pause counter.
// Tests read what the counter showed.
inline std::function<void(int passo)> OsservaContatore;

} // namespace pos
