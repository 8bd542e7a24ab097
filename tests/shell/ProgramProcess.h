#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace test {

// A private X server (Xvfb) on a display number it picks itself, for the life of the object,
// with a window manager (openbox) when asked. The server keeps its screen's memory in a file
// (an X window dump the server writes into as it draws): what a monitor would show.
class VirtualDisplay {
public:
    explicit VirtualDisplay(bool windowManager = false);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    QString Name() const { return m_name; } // ":<number>", empty when the server did not start
    QString ScreenMemory() const;           // the file of the screen's memory

private:
    QTemporaryDir m_screenMemory;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
};

// The built program started as a child process on the display, with the current environment
// (its data folder included) and the test driver loaded into it, which brings it to the state
// named by the scenario (see driver/ProgramDriver.cpp).
class ProgramProcess {
public:
    // `settings`: more variables for the driver (V2K_MENU and V2K_PDF_DIR of the "pdf" scenario).
    ProgramProcess(const VirtualDisplay &display, const QString &scenario,
                   const QProcessEnvironment &settings = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess &) = delete;
    ProgramProcess &operator=(const ProgramProcess &) = delete;

    // Waits until the driver reports the state reached; false if the program ended first or
    // never got there, and then Output() ends with where it stands (the windows on the display
    // and, where gdb is installed, the stacks of its threads).
    bool WaitUntilReady();
    void Signal(int signal);
    // Waits for the end; false if the program is still running after the time given.
    bool WaitForEnd(int milliseconds);
    int ExitCode() const { return m_process.exitCode(); }
    bool Crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    QString Output() const { return m_output; } // what it wrote so far, both channels
    // The names of the X windows on the display (xwininfo), one a line.
    static QString WindowNames(const VirtualDisplay &display);

private:
    void DescribeStall();

    QProcess m_process;
    QString m_output;
    QString m_display;
};

} // namespace test
