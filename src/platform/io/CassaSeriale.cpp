#include "platform/io/CassaSeriale.h"

#include "platform/db/Error.h"
#include "platform/io/SerialPort.h"

#include <QDeadlineTimer>

#include <algorithm>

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
        // The pause waits on the port itself, the thread asleep in the system until the step's
        // time or an event of the port (the device gone ends the receipt here). Its steps are on
        // a fixed schedule from the line's end, so that it does not grow with the time each
        // wake-up takes; the interface is not served meanwhile, so the user's input waits. The
        // wait ends every PassiPerRisveglio steps to tell each step passed since, in order; the
        // last step comes when the pause ends.
        const QDeadlineTimer inizio = QDeadlineTimer::current(Qt::PreciseTimer);
        for (int fatti = 0; fatti < Passi;) {
            const int fino = std::min(Passi, fatti + PassiPerRisveglio);
            if (!porta.WaitUntil(inizio + fino))
                throw db::Error(QStringLiteral("Scontrino interrotto: ") + porta.LastError());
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
