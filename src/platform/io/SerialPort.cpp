/*
 * Opens a serial device by its COM number, sends bytes to it and pauses on it while watching that
 * it stays there. OpenPort must succeed before SendText or WaitUntil, which otherwise fail with a
 * message. DevicePath finds the device, both for opening and for the error texts. Failures go
 * through FailPort when QSerialPort knows the reason and through Fail when this code found it, and
 * both fill m_error and m_systemError.
 */
#include "platform/io/SerialPort.h"

#include "platform/core/Motivo.h"
#include "platform/db/Alias.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace io {

// The file is read again on each call, so a changed map counts from the next opening. Invalid
// JSON, or a value that is not a string, ends as an empty result just like a missing entry.
QString MappedSerialDevice(int port)
{
    QFile file(QDir(db::DataFolder()).absoluteFilePath(QStringLiteral("serialports.json")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject map = QJsonDocument::fromJson(file.readAll()).object();
    return map.value(QString::number(port)).toString();
}

QString SerialPort::DevicePath(int port)
{
    const QString mapped = MappedSerialDevice(port);
    if (!mapped.isEmpty()) return mapped;
    // COM numbers start at 1 and the system's at 0: COM3 is /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    ClosePort();
}

bool SerialPort::Fail(const QString &cause)
{
    m_systemError = cause;
    m_error = QStringLiteral("Porta COM%1 (%2): %3").arg(Port).arg(DevicePath(Port), cause);
    return false;
}

// Reads the error and its text from m_port, so it must be called before the port is closed or
// reset.
bool SerialPort::FailPort(const QString &cause)
{
    const QString original = m_port ? m_port->errorString() : QString();
    m_systemError = original;
    std::optional<Causa> causa;
    if (m_port) {
        // Qt folds a busy port into its permission error: the text tells them apart.
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            causa = Causa::Mancante;
            break;
        case QSerialPort::PermissionError:
            causa = CausaDiTesto(original) == Causa::Occupato ? Causa::Occupato : Causa::Permesso;
            break;
        default:
            break;
        }
    }
    m_error = ConMotivo(QStringLiteral("Porta COM%1 (%2): %3").arg(Port).arg(DevicePath(Port), cause),
                        original, causa);
    return false;
}

bool SerialPort::IsOpen() const
{
    return m_port && m_port->isOpen();
}

bool SerialPort::OpenPort()
{
    m_error.clear();
    m_systemError.clear();
    // Dropping an earlier port first lets the same device be opened again, with the current Port
    // and Baud.
    ClosePort();
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(DevicePath(Port));
    if (!m_port->open(QIODevice::ReadWrite)) {
        FailPort(QStringLiteral("impossibile aprire la porta"));
        m_port.reset();
        return false;
    }
    const bool configured = m_port->setBaudRate(Baud) && m_port->setDataBits(QSerialPort::Data8) &&
                            m_port->setParity(QSerialPort::NoParity) &&
                            m_port->setStopBits(QSerialPort::OneStop) &&
                            m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        FailPort(QStringLiteral("impostazione della porta non riuscita"));
        // A port left half configured would send at the wrong settings, so it is closed and IsOpen
        // gives false.
        ClosePort();
        return false;
    }
    return true;
}

bool SerialPort::SendText(const QByteArray &bytes)
{
    m_error.clear();
    m_systemError.clear();
    if (!IsOpen()) return Fail(QStringLiteral("la porta non è aperta"));
    if (m_port->write(bytes) != bytes.size()) return FailPort(QStringLiteral("scrittura non riuscita"));
    // write() only queues the bytes. TimeoutMs limits each wait for progress, not the whole text,
    // so a long text on a slow line may take longer in total.
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(TimeoutMs))
            return FailPort(QStringLiteral("scrittura non riuscita"));
    }
    return true;
}

// A deadline already past returns true without polling, provided the port is open.
bool SerialPort::WaitUntil(const QDeadlineTimer &deadline)
{
    m_error.clear();
    m_systemError.clear();
    if (!IsOpen()) return Fail(QStringLiteral("la porta non è aperta"));
    // poll() on the device itself: the port's own wait reports each timeout as an error, with
    // its signal and its text, a cost on every wake-up of a pause.
    pollfd port{int(m_port->handle()), POLLIN, 0};
    while (!deadline.hasExpired()) {
        const qint64 remaining = deadline.remainingTimeNSecs();
        // Rounded up, so that the wait does not end a moment early and spin on the remainder.
        const int ms = int(std::min<qint64>((remaining + 999999) / 1000000, 1000000));
        port.revents = 0;
        const int ready = ::poll(&port, 1, ms);
        if (ready < 0) {
            // A signal cut the wait short; the loop works out the time left and polls again.
            if (errno == EINTR) continue;
            return Fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (ready == 0) continue;
        // The system reports these conditions without being asked. They are tested before the
        // input, so a device that went away ends the wait even with bytes still pending.
        if (port.revents & (POLLHUP | POLLERR | POLLNVAL))
            return Fail(QStringLiteral("porta non più disponibile"));
        if (port.revents & POLLIN) {
            // What the device says is not read by anyone: dropped, so that the wait goes on.
            char scarto[256];
            // At most 256 bytes go per round; if more are waiting, the next poll returns at once.
            if (::read(port.fd, scarto, sizeof scarto) <= 0 && errno != EAGAIN && errno != EINTR)
                return Fail(QStringLiteral("porta non più disponibile"));
        }
    }
    return true;
}

// May be called at any time, also twice or before any opening; the destructor and OpenPort rely on
// that.
void SerialPort::ClosePort()
{
    if (m_port && m_port->isOpen()) m_port->close();
    m_port.reset();
}

} // namespace io
