#pragma once

#include "app/Commands.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class QWidget;
class TFImposta;

// The commands of the main window that print a report: each one sets up the report-parameter
// dialog for its report, lets the user confirm it and hands one or more report codes to the
// print manager. A few print at once, without the dialog.
namespace shell {

// One run of the print manager: the report code and the fields set on the manager.
struct ReportPrint {
    int code = 0;
    int copies = 0;  // the manager's copies; 0 leaves its own
    QString carrier; // the manager's NomeVettore
    bool operator==(const ReportPrint &) const = default;
};

// What a confirmed dialog asks to print, or the warning that refuses to print anything.
struct ReportPrints {
    std::vector<ReportPrint> prints;
    QString refusal;
};

struct ReportCommand {
    app::Command command;
    const char *handler; // the main window's handler of the old program, for reference
    // Every code the command may print: it is available once all of them have report forms.
    std::vector<int> codes;
    bool withDialog = true;
    // Sets the dialog up for the report (null: the dialog as designed).
    std::function<void(TFImposta &dialog, const QDate &today)> prepare;
    // What the confirmed dialog (null without dialog) asks to print (null: codes[0] once).
    std::function<ReportPrints(const TFImposta *dialog)> prints;
    // Runs after the prints when every one of them printed, while the dialog still exists (the
    // report forms and the forms that follow read it).
    std::function<void(QWidget *owner)> after;
};

// The report commands of the main window, one per command.
const std::vector<ReportCommand> &ReportCommands();
const ReportCommand *FindReportCommand(app::Command command);
bool CodesRegistered(const ReportCommand &command);

// The whole command: the dialog owned by `owner` (kept until the last print manager has
// closed), the print managers with `owner`'s window minimised, then what follows. Cancelling
// the dialog prints nothing. A failure stops the command (a second code is not printed) and is
// shown once the window and the cursor are back. `today` is the date the dialog proposes.
void LaunchReport(QWidget *owner, const ReportCommand &command, const QDate &today);

// The same dialog sequence for a command that runs something else than a print: `owner`'s
// window is minimised, the dialog prepared and shown, `action` runs only when it is confirmed;
// the dialog is freed and the window restored whatever happens, and a failure is shown.
void RunWithParameters(QWidget *owner, const std::function<void(TFImposta &)> &prepare,
                       const std::function<void(TFImposta &)> &action);

} // namespace shell
