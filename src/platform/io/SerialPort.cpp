#include "platform/io/SerialPort.h"

#include "platform/db/Alias.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>

namespace io {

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
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    ClosePort();
}

bool SerialPort::Fail(const QString &cause)
{
    m_error = QStringLiteral("Porta COM%1 (%2): %3").arg(Port).arg(DevicePath(Port), cause);
    return false;
}

bool SerialPort::IsOpen() const
{
    return m_port && m_port->isOpen();
}

bool SerialPort::OpenPort()
{
    m_error.clear();
    ClosePort();
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(DevicePath(Port));
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QString cause = m_port->errorString();
        m_port.reset();
        return Fail(QStringLiteral("impossibile aprire la porta (%1)").arg(cause));
    }
    const bool configured = m_port->setBaudRate(Baud) && m_port->setDataBits(QSerialPort::Data8) &&
                            m_port->setParity(QSerialPort::NoParity) &&
                            m_port->setStopBits(QSerialPort::OneStop) &&
                            m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        const QString cause = m_port->errorString();
        ClosePort();
        return Fail(QStringLiteral("impostazione della porta non riuscita (%1)").arg(cause));
    }
    return true;
}

bool SerialPort::SendText(const QByteArray &bytes)
{
    m_error.clear();
    if (!IsOpen()) return Fail(QStringLiteral("la porta non è aperta"));
    if (m_port->write(bytes) != bytes.size())
        return Fail(QStringLiteral("scrittura non riuscita (%1)").arg(m_port->errorString()));
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(TimeoutMs))
            return Fail(QStringLiteral("scrittura non riuscita (%1)").arg(m_port->errorString()));
    }
    return true;
}

void SerialPort::ClosePort()
{
    if (m_port && m_port->isOpen()) m_port->close();
    m_port.reset();
}

} // namespace io
