/*
 * Checks a serial port class against two pseudo-terminals joined by the external socat program, so
 * no hardware is needed. A test writes a JSON map into its data folder that gives a COM number a
 * device path, then opens the port by number; bytes sent there come out on the other terminal. The
 * map must be written before OpenPort. The checks that need the pair are skipped when its links do
 * not appear.
 */
#include "platform/io/SerialPort.h"

#include "support/DataFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Two linked pseudo-terminals: the program writes to ttyA, the test reads what arrives on ttyB.
class TerminalPair {
public:
    TerminalPair()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) return;
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + A(),
                                                QStringLiteral("pty,raw,echo=0,link=") + B()});
        QDeadlineTimer deadline(5000);
        // socat creates the two links some time after it starts, so poll for both for up to 5
        // seconds. When time runs out, or socat is not installed, Ready() returns false and the
        // test skips.
        while (!deadline.hasExpired() && !(QFileInfo::exists(A()) && QFileInfo::exists(B())))
            QThread::msleep(20);
    }
    ~TerminalPair()
    {
        m_socat.kill();
        m_socat.waitForFinished();
    }
    bool Ready() const { return QFileInfo::exists(A()) && QFileInfo::exists(B()); }
    QString A() const { return m_dir.filePath(QStringLiteral("ttyA")); }
    QString B() const { return m_dir.filePath(QStringLiteral("ttyB")); }
    void Stop()
    {
        m_socat.kill();
        m_socat.waitForFinished();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
};

// Replaces the whole map with a single entry, for example {"4": "/dev/ttyUSB0"}, so an earlier
// mapping is gone after a second call.
void WritePortMap(const QString &dataFolder, int port, const QString &device)
{
    QDir().mkpath(dataFolder);
    QFile file(QDir(dataFolder).filePath(QStringLiteral("serialports.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"%1\": \"%2\"}").arg(port).arg(device).toUtf8());
}

// Collects bytes until the requested count arrives or 5 seconds pass, since data may come in
// several pieces. On timeout the shorter result is returned and the caller's comparison fails.
QByteArray ReadFor(QSerialPort &reader, qsizetype bytes)
{
    QByteArray received;
    QDeadlineTimer deadline(5000);
    while (received.size() < bytes && !deadline.hasExpired()) {
        if (reader.waitForReadyRead(100)) received += reader.readAll();
    }
    return received;
}

} // namespace

class SerialPortTest : public test::DataFolderTest {};

TEST_F(SerialPortTest, TheComNumberNamesTheMappedDeviceElseTtyS)
{
    EXPECT_EQ(io::SerialPort::DevicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(io::SerialPort::DevicePath(4), QStringLiteral("/dev/ttyS3"));
    WritePortMap(m_dataFolder.Path(), 4, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(io::SerialPort::DevicePath(4), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(io::SerialPort::DevicePath(1), QStringLiteral("/dev/ttyS0"));
}

TEST_F(SerialPortTest, BytesArriveUnchangedOnTheOtherEnd)
{
    TerminalPair pair;
    if (!pair.Ready()) GTEST_SKIP() << "socat is not available";
    WritePortMap(m_dataFolder.Path(), 1, pair.A());
    QSerialPort reader(pair.B());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    io::SerialPort port;
    port.Baud = 19200;
    port.Port = 1;
    ASSERT_TRUE(port.OpenPort()) << port.LastError().toStdString();
    // The length is explicit because the data holds a zero byte: built from a plain C string it
    // would end after 44 of its 47 bytes.
    const QByteArray receipt("\x1D!1     * * * SCONTRINO NON FISCALE * * *\r\n\xE8\x00\x1Bi", 47);
    ASSERT_TRUE(port.SendText(receipt)) << port.LastError().toStdString();
    port.ClosePort();
    EXPECT_EQ(ReadFor(reader, receipt.size()), receipt);
}

TEST_F(SerialPortTest, AMissingDeviceOrAClosedPeerIsReportedNamingThePort)
{
    WritePortMap(m_dataFolder.Path(), 2, QStringLiteral("/nonexistent/ttyX"));
    io::SerialPort missing;
    missing.Port = 2;
    EXPECT_FALSE(missing.OpenPort());
    EXPECT_TRUE(missing.LastError().contains(QStringLiteral("COM2")));
    EXPECT_TRUE(missing.LastError().contains(QStringLiteral("/nonexistent/ttyX")));
    EXPECT_TRUE(missing.LastError().endsWith(QStringLiteral(": il file o il dispositivo non esiste.")))
        << missing.LastError().toStdString();
    EXPECT_FALSE(missing.SendText("x"));

    TerminalPair pair;
    if (!pair.Ready()) GTEST_SKIP() << "socat is not available";
    WritePortMap(m_dataFolder.Path(), 1, pair.A());
    io::SerialPort port;
    port.Port = 1;
    ASSERT_TRUE(port.OpenPort());
    pair.Stop(); // the peer goes away mid-receipt
    bool failed = false;
    // Sends may still succeed just after the peer has gone, so up to 50 blocks of 4096 bytes,
    // 204,800 in all, are tried until one is refused.
    for (int i = 0; i < 50 && !failed; ++i)
        failed = !port.SendText(QByteArray(4096, 'x'));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(port.LastError().contains(QStringLiteral("COM1")));
}
