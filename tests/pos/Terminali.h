#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace test {

// Two linked pseudo-terminals (socat): the program writes to ttyA, the till reads ttyB. Ready once
// socat reports its relay running, which it does after both links exist.
class CoppiaTerminali {
public:
    CoppiaTerminali()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) return;
        m_socat.setProcessChannelMode(QProcess::MergedChannels);
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                                QStringLiteral("pty,raw,echo=0,link=") + A(),
                                                QStringLiteral("pty,raw,echo=0,link=") + B()});
        QByteArray log;
        QDeadlineTimer deadline(10000);
        while (!log.contains("starting data transfer loop") && !deadline.hasExpired() &&
               m_socat.waitForReadyRead(int(deadline.remainingTime())))
            log += m_socat.readAll();
    }
    ~CoppiaTerminali() { Ferma(); }
    CoppiaTerminali(const CoppiaTerminali &) = delete;
    CoppiaTerminali &operator=(const CoppiaTerminali &) = delete;

    bool Pronta() const { return QFileInfo::exists(A()) && QFileInfo::exists(B()); }
    QString A() const { return m_dir.filePath(QStringLiteral("ttyA")); }
    QString B() const { return m_dir.filePath(QStringLiteral("ttyB")); }
    // The relay goes away: writes to ttyA fail from now on.
    void Ferma()
    {
        m_socat.kill();
        m_socat.waitForFinished();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
};

// COM `porta` mapped to `device` in the workstation's port map.
inline bool MappaPorta(const QString &dataFolder, int porta, const QString &device)
{
    QDir().mkpath(dataFolder);
    QFile file(QDir(dataFolder).filePath(QStringLiteral("serialports.json")));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QStringLiteral("{\"%1\": \"%2\"}").arg(porta).arg(device).toUtf8());
    return true;
}

// What a program started without waiting leaves in `percorso` (it writes a temporary file and
// renames it, ending with "FINE"); empty when nothing came within 10 s.
inline QByteArray AttendiFile(const QString &percorso)
{
    QFileSystemWatcher osservatore({QFileInfo(percorso).absolutePath()});
    QSignalSpy cambi(&osservatore, &QFileSystemWatcher::directoryChanged);
    QDeadlineTimer deadline(10000);
    while (true) {
        QFile file(percorso);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray testo = file.readAll();
            if (testo.endsWith("FINE\n")) return testo;
        }
        if (deadline.hasExpired() || !cambi.wait(int(deadline.remainingTime()))) return {};
    }
}

} // namespace test
