#include "platform/io/CassaSeriale.h"

#include "platform/db/Error.h"
#include "platform/io/SerialPort.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace io {

int CassaSeriale::PassiDiTimeout(const QVariant &timeout)
{
    bool numero = false;
    const int valore = timeout.toString().trimmed().toInt(&numero);
    // A negative value would leave no pause at all after the lines: it counts as no number.
    return (numero && valore > 0 ? valore : 90) + 1;
}

bool CassaSeriale::Invia(const QList<QByteArray> &righe)
{
    // The till setting names COM1 to COM5; any other number names no port at all.
    if (Port < 1 || Port > 5)
        throw db::Error(
            QStringLiteral("Porta della cassa non valida: COM%1 (sono ammesse COM1-COM5).").arg(Port));
    SerialPort porta;
    porta.Port = Port;
    porta.Baud = Baud;
    porta.TimeoutMs = ResponseTime;
    while (!porta.OpenPort()) {
        const QString messaggio =
            QStringLiteral("Error opening COM%1: %2").arg(Port).arg(porta.SystemError());
        if (!Riprova || !Riprova(messaggio)) return false;
    }
    for (const QByteArray &riga : righe) {
        if (!porta.SendText(riga))
            throw db::Error(QStringLiteral("Scontrino interrotto: ") + porta.LastError());
        // Steps on a fixed schedule, so that the pause does not grow with the time each wake-up
        // takes; the interface is not served meanwhile, so the user's input waits. The thread
        // wakes every 40 steps (a counter shown 25 times a second) and tells each step passed
        // since, in order: a wake-up a millisecond cost the receipt twenty times the CPU of the
        // bare writes. The last step comes when the pause ends.
        constexpr int passiPerRisveglio = 40;
        const auto inizio = std::chrono::steady_clock::now();
        for (int fatti = 0; fatti < Passi;) {
            const int fino = std::min(Passi, fatti + passiPerRisveglio);
            std::this_thread::sleep_until(inizio + std::chrono::milliseconds(fino));
            while (fatti < fino) {
                ++fatti;
                if (Avanzamento) Avanzamento(fatti);
            }
        }
    }
    porta.ClosePort();
    return true;
}

} // namespace io
