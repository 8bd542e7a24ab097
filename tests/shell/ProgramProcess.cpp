/*
 * Runs the built program as a child process on a private X server, so a test can watch its real
 * windows and output. A display has to exist first, because its name and the path of its screen
 * file go into the program's environment. The program's two output channels are then gathered into
 * one growing text, which the waiting calls extend and in which readiness is found by a marker.
 * Both destructors end the processes they started, so a test that stops early leaves none of them
 * running.
 */
#include "ProgramProcess.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include "support/TestPaths.h"
#include <csignal>

namespace test {

VirtualDisplay::VirtualDisplay(bool windowManager)
{
    // With -displayfd the server takes the first free display and writes its number there.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-fbdir"), m_screenMemory.path()});
    QDeadlineTimer deadline(30000);
    // Waits for a whole line, as the number could arrive in pieces; a server that exits early ends
    // the loop before the 30 seconds are up.
    while (!deadline.hasExpired() && !m_server.canReadLine() && m_server.state() != QProcess::NotRunning)
        m_server.waitForReadyRead(int(deadline.remainingTime()));
    const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
    // A line "99" gives ":99"; with no line the name stays empty, which is how callers see that
    // the server did not start.
    if (!number.isEmpty()) m_name = QLatin1Char(':') + number;
    if (windowManager && !m_name.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_name);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_windowManager.waitForStarted();
    }
}

QString VirtualDisplay::ScreenMemory() const
{
    // Xvfb itself names the file this way, for screen 0, inside the folder given with -fbdir.
    return m_screenMemory.filePath(QStringLiteral("Xvfb_screen0"));
}

VirtualDisplay::~VirtualDisplay()
{
    // The window manager is a client of the server, so it ends first, while its display still
    // exists.
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(10000)) m_windowManager.kill();
        m_windowManager.waitForFinished();
    }
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) m_server.kill();
    // Also collects a killed server, so it is gone before the members, and with them the folder
    // holding its screen file, are destroyed.
    m_server.waitForFinished();
}

ProgramProcess::ProgramProcess(const VirtualDisplay &display, const QString &scenario,
                               const QProcessEnvironment &settings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Later inserts win: the settings override the inherited environment, and the variables set
    // below override both.
    environment.insert(settings);
    environment.insert(QStringLiteral("DISPLAY"), display.Name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LD_PRELOAD"), test::ProgramDriverPath());
    environment.insert(QStringLiteral("V2K_DRIVE"), scenario);
    environment.insert(QStringLiteral("V2K_SCREEN_MEMORY"), display.ScreenMemory());
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(test::ProgramPath(), {});
    m_display = display.Name();
}

ProgramProcess::~ProgramProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool ProgramProcess::WaitUntilReady()
{
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        m_output += QString::fromLocal8Bit(m_process.readAll());
        // The search covers all the text so far, so a marker split between two reads is still
        // found.
        if (m_output.contains(QStringLiteral("V2K-READY"))) return true;
        // Checked after reading, so a program that reported ready and then ended still counts as
        // ready.
        if (m_process.state() == QProcess::NotRunning) {
            m_output += QStringLiteral("\n[the program ended with code %1 before it was ready]\n")
                            .arg(m_process.exitCode());
            return false;
        }
        // Short waits bring the loop back to the deadline and state checks even when the program
        // writes nothing.
        m_process.waitForReadyRead(200);
    }
    m_output += QString::fromLocal8Bit(m_process.readAll());
    DescribeStall();
    return false;
}

// What a program that never got ready shows and where its threads stand: its driver reports its
// step only while the program's event loop runs, so a program blocked in a call tells it here.
void ProgramProcess::DescribeStall()
{
    m_output += QStringLiteral("\n[not ready after 120 s; the windows on the display:]\n");
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-root"), QStringLiteral("-tree"), QStringLiteral("-display"), m_display});
    xwininfo.waitForFinished(30000);
    m_output += QString::fromUtf8(xwininfo.readAllStandardOutput());
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    // Without gdb the report stops at the list of windows.
    if (gdb.isEmpty()) return;
    m_output += QStringLiteral("[its threads:]\n");
    QProcess stacks;
    stacks.setProcessChannelMode(QProcess::MergedChannels);
    stacks.start(gdb,
                 {QStringLiteral("-p"), QString::number(m_process.processId()), QStringLiteral("-batch"),
                  QStringLiteral("-nx"), QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")});
    // A debugger stuck for a minute is killed, and whatever it had already written is still added.
    if (!stacks.waitForFinished(60000)) stacks.kill();
    m_output += QString::fromLocal8Bit(stacks.readAll());
}

void ProgramProcess::Signal(int signal)
{
    // A program already ended has no process number: kill(0) would signal this test's whole
    // process group, the test itself and the test runs beside it included.
    const pid_t pid = pid_t(m_process.processId());
    if (pid > 0) ::kill(pid, signal);
}

bool ProgramProcess::WaitForEnd(int milliseconds)
{
    const bool ended = m_process.waitForFinished(milliseconds);
    // Read after the wait, so the output includes the last lines written before the end.
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return ended;
}

QString ProgramProcess::WindowNames(const VirtualDisplay &display)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree"),
                                                QStringLiteral("-display"), display.Name()});
    xwininfo.waitForFinished(30000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

} // namespace test
