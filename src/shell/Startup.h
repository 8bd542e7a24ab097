#pragma once

#include <QString>

#include <memory>

class TDati;
class TMain;

// The program's start: the data module, the main window, the welcome window's connection work
// and the exit statuses of a start that fails.
namespace shell {

enum ExitStatus : int {
    ExitOk = 0,
    ExitStartFailed = 1,   // the company list, a connection or the opening of the data failed
    ExitLoginRefused = 2,  // the user was not recognised
    ExitPrivateFolder = 3, // the private scratch folder could not be made
    ExitBackupFailed = 4,  // "--backup": the copy could not be made
};

QString FilesUnavailableMessage();
QString LoginRefusedMessage();

// Writes the cause of a failed start to standard error (never a password).
void ReportFailure(const QString &cause);

// What the program creates at start, in creation order (the main window goes first at the end).
struct Program {
    std::unique_ptr<TDati> dati;
    std::unique_ptr<TMain> main;
    Program();
    ~Program();
    Program(Program &&) noexcept;
    // Ends the run: the main window first, then the data module it reads.
    void Close();
};

// The program entry without its message loop: creates the data module and the main window,
// whose creation shows the welcome window, which connects to the company and runs the start.
// Returns ExitOk when the main window is ready to be shown, otherwise the exit status of the
// failure, which was shown to the user and written to standard error.
int StartProgram(Program &program);

} // namespace shell
