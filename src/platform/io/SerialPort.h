#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <memory>

class QSerialPort;

// A serial line to a device such as a receipt printer: 8 data bits, no parity, one stop bit,
// opened at the speed and COM number the workstation's profile gives. Bytes go out unchanged.
namespace io {

class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    int Baud = 9600;
    int Port = 1; // the COM number
    int TimeoutMs = 1000;

    // The device of the COM number: the workstation's port map, else /dev/ttyS<n-1>.
    static QString DevicePath(int port);

    bool OpenPort();
    // Writes every byte and waits until they left; false (with LastError) otherwise.
    bool SendText(const QByteArray &bytes);
    // Waits on the port until the deadline, the thread asleep in the system: bytes the device
    // sends meanwhile are read and dropped. False (with LastError) when the port fails or the
    // device goes away before then.
    bool WaitUntil(const QDeadlineTimer &deadline);
    void ClosePort();
    bool IsOpen() const;
    // Why the last step failed, in Italian, naming the port; empty after a success.
    const QString &LastError() const { return m_error; }
    // The operating system's own reason for the last failure, as the port reported it.
    const QString &SystemError() const { return m_systemError; }

private:
    bool Fail(const QString &cause);
    // The cause in Italian from the port's last error, Qt's English text to the log.
    bool FailPort(const QString &cause);

    std::unique_ptr<QSerialPort> m_port;
    QString m_error;
    QString m_systemError;
};

// The workstation's map of COM numbers to devices: "serialports.json" in the data folder, an
// object such as {"1": "/dev/ttyUSB0"}. Missing file or entry: no mapping.
QString MappedSerialDevice(int port);

} // namespace io
