#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// A fiscal till on a serial port that takes one command line after the other: each line goes out
// as raw bytes without a line end, and the till is given a pause after it before the next one.
// The till answers nothing, so a line that cannot be written (the device gone, or not reading
// within the response time) ends the receipt: nothing more is sent and nothing is sent again.
namespace io {

class CassaSeriale {
public:
    int Port = 1; // the COM number
    int Baud = 9600;
    int ResponseTime = 2000; // ms a line may take to leave the port
    int Passi = 91;          // steps of 1 ms after each line

    // The steps after each line for the workstation's Timeout: Timeout + 1, with 90 when it is 0,
    // negative or not a number.
    static int PassiDiTimeout(const QVariant &timeout);

    // Asked with "Error opening COM<n>: <reason>" when the port cannot be opened: true tries
    // again, false gives up. Without it a failed opening gives up at once.
    std::function<bool(const QString &messaggio)> Riprova;
    // Each step of the pause after a line (1 .. Passi), in order; told a few at a time as the
    // pause goes, the last one when it ends.
    std::function<void(int passo)> Avanzamento;
    // The steps of a pause told at each wake-up: a counter shown ten times a second, as often
    // as the eye follows it. Each wake-up costs the thread about what a line's writing costs, so
    // that a pause of the usual Timeout (91 steps) wakes only at its end.
    static constexpr int PassiPerRisveglio = 100;

    // Sends the lines in order. Returns false when the user gave up opening the port (nothing
    // was sent); throws db::Error naming the port when a line could not be written or the
    // number is not COM1 to COM5. The port is closed at the end in every case.
    bool Invia(const QList<QByteArray> &righe);
};

} // namespace io
